#pragma once
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

namespace doziv {

// Base of every exception the library throws. `description()` is the user-facing text.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& description) : std::runtime_error(description) {}
    virtual std::string description() const { return what(); }
};

// A typed error: an enum class plus the text shown for it. Each error enumeration of the library
// derives from this, e.g. `class StorageError : public TypedError<StorageErrorCode>`.
template <typename Code>
class TypedError : public Error {
public:
    TypedError(Code code, const std::string& description) : Error(description), code_(code) {}
    Code code() const { return code_; }

private:
    Code code_;
};

// The user-facing text of an exception: an `Error`'s description(), any other exception's what().
inline std::string errorText(const std::exception& error) {
    if (const auto* own = dynamic_cast<const Error*>(&error)) return own->description();
    return error.what();
}

// The same for a captured exception; `fallback` when there is none or it is not a std::exception.
inline std::string errorText(const std::exception_ptr& error, std::string_view fallback) {
    if (!error) return std::string(fallback);
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return errorText(e);
    } catch (...) {
        return std::string(fallback);
    }
}

}  // namespace doziv
