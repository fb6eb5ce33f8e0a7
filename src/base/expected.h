#pragma once
// Errors as values. Expected failures (bad input, a file that cannot be
// opened, a full disk) travel as Error; exceptions are never used for them.

#include <cassert>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace brindle {

struct Error {
    std::string message;
    // The Windows error code behind the failure when there is one (2, 3, 5,
    // 32, 33, 80, 112, 183, ...); 0 for failures that are not system errors,
    // such as malformed input.
    uint32_t code = 0;
};

inline Error make_error(std::string message, uint32_t code = 0) { return Error{std::move(message), code}; }

template <class T>
class [[nodiscard]] Expected {
public:
    Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Expected(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool has_value() const { return state_.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T& value() & { assert(has_value()); return std::get<0>(state_); }
    const T& value() const& { assert(has_value()); return std::get<0>(state_); }
    T&& value() && { assert(has_value()); return std::get<0>(std::move(state_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const Error& error() const& { assert(!has_value()); return std::get<1>(state_); }
    Error&& error() && { assert(!has_value()); return std::get<1>(std::move(state_)); }

    template <class U>
    T value_or(U&& fallback) const& { return has_value() ? value() : static_cast<T>(std::forward<U>(fallback)); }

private:
    std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Expected<void> {
public:
    Expected() = default;
    Expected(Error error) : error_(std::move(error)), failed_(true) {}

    bool has_value() const { return !failed_; }
    explicit operator bool() const { return has_value(); }
    const Error& error() const& { assert(failed_); return error_; }
    Error&& error() && { assert(failed_); return std::move(error_); }

private:
    Error error_;
    bool failed_ = false;
};

using Status = Expected<void>;

}  // namespace brindle

// Propagates a failure to the caller: BRINDLE_TRY(auto x, reader.u32("count"));
#define BRINDLE_CONCAT_INNER(a, b) a##b
#define BRINDLE_CONCAT(a, b) BRINDLE_CONCAT_INNER(a, b)
#define BRINDLE_TRY_IMPL(tmp, decl, expr)             \
    auto tmp = (expr);                                \
    if (!tmp) return std::move(tmp).error();          \
    decl = std::move(tmp).value()
#define BRINDLE_TRY(decl, expr) BRINDLE_TRY_IMPL(BRINDLE_CONCAT(brindle_try_, __LINE__), decl, expr)
#define BRINDLE_CHECK(expr)                                                        \
    do {                                                                           \
        auto brindle_check_ = (expr);                                              \
        if (!brindle_check_) return std::move(brindle_check_).error();             \
    } while (0)
