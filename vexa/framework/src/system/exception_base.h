// Root of the exceptions that platform operations throw. Carries a message and, optionally, the
// throw site; what() renders "file(line): ClassName: message" once and caches it.
#pragma once

#include <exception>
#include <string>

namespace vexa::system::detail {

class ExceptionBase : public std::exception {
public:
    explicit ExceptionBase(const std::string& message);
    ExceptionBase(const ExceptionBase& other) = default;
    ExceptionBase& operator=(const ExceptionBase& other) = default;
    ~ExceptionBase() override;

    const char* what() const noexcept override;
    // Derived exceptions override this, and only this, with their own class name.
    virtual std::string getClassName() const;
    virtual std::string getMessage() const;

    // file and function must be of static lifetime (string literals); they are never copied.
    // Has no effect on the text once what() or toString() has rendered it.
    void Init(const char* file, const char* function, int line);

    const std::string& toString() const;

private:
    std::string message_;
    const char* file_;
    const char* function_;
    int line_;
    mutable std::string text_;
};

}  // namespace vexa::system::detail
