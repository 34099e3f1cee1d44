#pragma once

#include <memory>

// A unique_ptr deleter that calls the SDL free function given as template argument.
template <auto free_function>
struct SdlDeleter {
    template <typename T>
    void operator()(T* handle) const noexcept {
        free_function(handle);
    }
};

template <typename T, auto free_function>
using SdlPtr = std::unique_ptr<T, SdlDeleter<free_function>>;
