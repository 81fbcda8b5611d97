// Copyable handle over a shared, abstract implementation: the root of platform, feature, action
// and map handles. Copies share one implementation; a default handle holds none.
#pragma once

#include <boost/shared_ptr.hpp>

namespace vexa::system {

// T is the handle class deriving from this; Impl the implementation base it points to.
template <class T, class Impl>
class ObjectHandle {
public:
    ObjectHandle() {}
    explicit ObjectHandle(const boost::shared_ptr<Impl>& impl) : impl_(impl) {}

    const boost::shared_ptr<Impl>& getImpl() const { return impl_; }

private:
    boost::shared_ptr<Impl> impl_;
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

}  // namespace detail
}  // namespace vexa::system
