// RAII owners for the platform's handles: one template, a traits struct per handle kind.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <utility>

namespace win {

// Owns one handle; copy is deleted, move hands the handle over. Traits give the empty value,
// how to tell an empty handle (some APIs use NULL, some INVALID_HANDLE_VALUE) and how to close it.
template <class Traits>
class UniqueHandle {
public:
    using Handle = typename Traits::Handle;

    UniqueHandle() noexcept = default;
    explicit UniqueHandle(Handle handle) noexcept : m_handle(handle) {}
    ~UniqueHandle() { reset(); }

    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : m_handle(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept
    {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }

    [[nodiscard]] Handle get() const noexcept { return m_handle; }
    [[nodiscard]] explicit operator bool() const noexcept { return Traits::IsValid(m_handle); }

    // For APIs that return the handle through an out parameter; closes what was held.
    [[nodiscard]] Handle* put() noexcept
    {
        reset();
        return &m_handle;
    }

    Handle release() noexcept { return std::exchange(m_handle, Traits::Empty()); }

    void reset(Handle handle = Traits::Empty()) noexcept
    {
        if (Traits::IsValid(m_handle)) {
            Traits::Close(m_handle);
        }
        m_handle = handle;
    }

private:
    Handle m_handle = Traits::Empty();
};

struct KeyTraits {
    using Handle = HKEY;
    static Handle Empty() noexcept { return nullptr; }
    static bool IsValid(Handle h) noexcept { return h != nullptr; }
    static void Close(Handle h) noexcept { ::RegCloseKey(h); }
};

// Kernel handles: both NULL and INVALID_HANDLE_VALUE mean "none".
struct KernelTraits {
    using Handle = HANDLE;
    static Handle Empty() noexcept { return nullptr; }
    static bool IsValid(Handle h) noexcept { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(Handle h) noexcept { ::CloseHandle(h); }
};

struct FindTraits {
    using Handle = HANDLE;
    static Handle Empty() noexcept { return INVALID_HANDLE_VALUE; }
    static bool IsValid(Handle h) noexcept { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(Handle h) noexcept { ::FindClose(h); }
};

// FindFirstChangeNotificationW's handle, closed by its own function.
struct ChangeNotificationTraits {
    using Handle = HANDLE;
    static Handle Empty() noexcept { return INVALID_HANDLE_VALUE; }
    static bool IsValid(Handle h) noexcept { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(Handle h) noexcept { ::FindCloseChangeNotification(h); }
};

template <class GdiHandle>
struct GdiTraits {
    using Handle = GdiHandle;
    static Handle Empty() noexcept { return nullptr; }
    static bool IsValid(Handle h) noexcept { return h != nullptr; }
    static void Close(Handle h) noexcept { ::DeleteObject(h); }
};

struct IconTraits {
    using Handle = HICON;
    static Handle Empty() noexcept { return nullptr; }
    static bool IsValid(Handle h) noexcept { return h != nullptr; }
    static void Close(Handle h) noexcept { ::DestroyIcon(h); }
};

struct LibraryTraits {
    using Handle = HMODULE;
    static Handle Empty() noexcept { return nullptr; }
    static bool IsValid(Handle h) noexcept { return h != nullptr; }
    static void Close(Handle h) noexcept { ::FreeLibrary(h); }
};

struct MenuTraits {
    using Handle = HMENU;
    static Handle Empty() noexcept { return nullptr; }
    static bool IsValid(Handle h) noexcept { return h != nullptr; }
    static void Close(Handle h) noexcept { ::DestroyMenu(h); }
};

// Memory the system allocated for the caller with LocalAlloc (FormatMessageW's buffer,
// CommandLineToArgvW's array).
template <class Pointee>
struct LocalMemoryTraits {
    using Handle = Pointee*;
    static Handle Empty() noexcept { return nullptr; }
    static bool IsValid(Handle h) noexcept { return h != nullptr; }
    static void Close(Handle h) noexcept { ::LocalFree(h); }
};

// Memory a COM or shell call allocated for the caller with CoTaskMemAlloc (a known folder's
// path, a shell item's name).
template <class Pointee>
struct CoTaskMemoryTraits {
    using Handle = Pointee*;
    static Handle Empty() noexcept { return nullptr; }
    static bool IsValid(Handle h) noexcept { return h != nullptr; }
    static void Close(Handle h) noexcept { ::CoTaskMemFree(h); }
};

using UniqueKey = UniqueHandle<KeyTraits>;
using UniqueKernelHandle = UniqueHandle<KernelTraits>;
using UniqueFindHandle = UniqueHandle<FindTraits>;
using UniqueChangeNotification = UniqueHandle<ChangeNotificationTraits>;
using UniqueFont = UniqueHandle<GdiTraits<HFONT>>;
using UniqueBrush = UniqueHandle<GdiTraits<HBRUSH>>;
using UniqueBitmap = UniqueHandle<GdiTraits<HBITMAP>>;
using UniqueIcon = UniqueHandle<IconTraits>;
using UniqueLibrary = UniqueHandle<LibraryTraits>;
using UniqueMenu = UniqueHandle<MenuTraits>;
template <class Pointee>
using UniqueLocalMemory = UniqueHandle<LocalMemoryTraits<Pointee>>;
template <class Pointee>
using UniqueCoTaskMemory = UniqueHandle<CoTaskMemoryTraits<Pointee>>;

// CoInitializeEx for the lifetime of the object; CoUninitialize only when it succeeded.
class ComScope {
public:
    explicit ComScope(DWORD model = COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE) noexcept
        : m_hr(::CoInitializeEx(nullptr, model))
    {
    }
    ~ComScope()
    {
        if (SUCCEEDED(m_hr)) {
            ::CoUninitialize();
        }
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    [[nodiscard]] HRESULT Result() const noexcept { return m_hr; }

private:
    HRESULT m_hr;
};

// A COM interface pointer, released when it goes. `put` is for the creating call's
// out-parameter and releases what was held first, so a pointer can be filled again.
template <class Interface>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() { reset(); }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& other) noexcept : m_pointer(std::exchange(other.m_pointer, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_pointer = std::exchange(other.m_pointer, nullptr);
        }
        return *this;
    }
    Interface* operator->() const noexcept { return m_pointer; }
    [[nodiscard]] Interface* get() const noexcept { return m_pointer; }
    [[nodiscard]] explicit operator bool() const noexcept { return m_pointer != nullptr; }
    // For IID_PPV_ARGS, which takes the interface's own type.
    [[nodiscard]] Interface** put() noexcept
    {
        reset();
        return &m_pointer;
    }
    // For the calls that take an IID and a void**.
    [[nodiscard]] void** put_void() noexcept { return reinterpret_cast<void**>(put()); }

    void reset() noexcept
    {
        if (Interface* held = std::exchange(m_pointer, nullptr); held != nullptr) {
            held->Release();
        }
    }

private:
    Interface* m_pointer = nullptr;
};

} // namespace win
