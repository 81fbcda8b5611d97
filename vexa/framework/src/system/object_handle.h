// Copyable handle over a shared, abstract implementation: the root of platform, feature, action
// and map handles. Copies share one implementation; a default handle holds none.
#pragma once

#include <type_traits>
#include <typeinfo>

#include <boost/shared_ptr.hpp>

namespace vexa::system {

namespace detail {

// Throws std::logic_error naming the handle class and the implementation class it lacks. Out of
// line, so that every forwarder stays small and this header needs no demangler.
[[noreturn]] void throw_missing_handle_impl(const std::type_info& handle,
                                            const std::type_info& impl);

}  // namespace detail

// T is the handle class deriving from this; Impl the implementation base it points to.
template <class T, class Impl>
class ObjectHandle {
public:
    ObjectHandle() {}
    explicit ObjectHandle(const boost::shared_ptr<Impl>& impl) : impl_(impl) {}

    const boost::shared_ptr<Impl>& getImpl() const { return impl_; }

protected:
    // Records the class a handle was made as, for the error of a call on it without an
    // implementation: the constructors of every handle class deriving from T (other than copying
    // ones) call nameHandleClass_(this), so that the most-derived class is named, also when the
    // call goes to a forwarder of a base (an empty VelocityControlMoveAction asked for its action
    // id). Copies keep the name of the handle they copy.
    template <class Handle>
    void nameHandleClass_(const Handle*) {
        handleClass_ = &typeid(Handle);
    }

    // The implementation as the class a forwarder needs, so that each forwarder is one line:
    // `return requireImpl_<detail::LocationProviderImpl>()->getPose();`. The returned pointer
    // keeps the implementation alive for the call even if the handle is reassigned meanwhile.
    // Calling an operation on an empty handle (or on one of another class) is a programming error;
    // it throws std::logic_error in every build type rather than following a null pointer.
    template <class TargetImpl = Impl>
    boost::shared_ptr<TargetImpl> requireImpl_() const {
        boost::shared_ptr<TargetImpl> impl = boost::dynamic_pointer_cast<TargetImpl>(impl_);
        if (!impl) {
            detail::throw_missing_handle_impl(*handleClass_, typeid(TargetImpl));
        }
        return impl;
    }

private:
    boost::shared_ptr<Impl> impl_;
    const std::type_info* handleClass_ = &typeid(T);
};

namespace detail {

// The implementation class a typed handle stands for. A typed handle names it with
// `typedef ... ImplType;`; specialise this instead where a handle cannot.
template <class T>
struct handle_impl_of {
    typedef typename T::ImplType type;
};

// A T sharing the source's implementation when that implementation is of T's implementation
// class, otherwise an empty T. The source handle is left untouched.
template <class T, class Source>
T handle_cast(const Source& source) {
    typedef typename handle_impl_of<T>::type TargetImpl;
    boost::shared_ptr<TargetImpl> impl = boost::dynamic_pointer_cast<TargetImpl>(source.getImpl());
    return impl ? T(impl) : T();
}

// Turns a generic handle (Base: Feature, Action, Map, ...) into the typed handle T when the
// implementation is of T's class; an empty handle or another class gives an empty T. The named
// casters (feature_caster, action_caster, map_caster) are aliases of this one template.
template <class Base, class T>
struct handle_caster {
    static_assert(std::is_base_of<Base, T>::value, "the typed handle must derive from the handle");

    static T cast(const Base& handle) { return handle_cast<T>(handle); }
};

}  // namespace detail
}  // namespace vexa::system
