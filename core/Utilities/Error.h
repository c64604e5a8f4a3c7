#pragma once
#include <stdexcept>
#include <string>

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

}  // namespace doziv
