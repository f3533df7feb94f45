#pragma once

#include <cassert>
#include <optional>
#include <utility>

#include "base/dos_error.h"

namespace mrv {

// A value or the error that prevented it. The error type defaults to a DOS
// error code, the currency of everything that touches files.
template <typename T, typename E = DosError>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}  // NOLINT: implicit by design
    Result(E error) : error_(error) {}             // NOLINT: implicit by design

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }

    // Pre: !ok()
    E error() const { assert(!ok()); return error_; }

    // Pre: ok()
    T& value() & { assert(ok()); return *value_; }
    const T& value() const& { assert(ok()); return *value_; }
    T&& value() && { assert(ok()); return std::move(*value_); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    T value_or(T fallback) const { return ok() ? *value_ : std::move(fallback); }

private:
    std::optional<T> value_;
    E error_{};
};

// Success or an error, for operations without a value.
template <typename E = DosError>
class [[nodiscard]] BasicStatus {
public:
    BasicStatus() = default;
    BasicStatus(E error) : error_(error) {}  // NOLINT: implicit by design

    bool ok() const { return error_ == E{}; }
    explicit operator bool() const { return ok(); }
    E error() const { return error_; }

private:
    E error_{};
};

using Status = BasicStatus<DosError>;

inline Status Ok() { return Status{}; }

}  // namespace mrv

// Early return of the error of a Status or Result expression.
#define MRV_TRY(expr)                                   \
    do {                                                \
        auto&& mrv_try_result_ = (expr);                \
        if (!mrv_try_result_.ok()) return mrv_try_result_.error(); \
    } while (0)
