// A BSTR owned: one the callee allocated (an out-parameter) or one handed in.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>

namespace win {

// Copying is deleted because two owners would free the same string.
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(const std::wstring& text) : m_text(::SysAllocStringLen(text.data(), static_cast<UINT>(text.size())))
    {
    }
    ~Bstr() { ::SysFreeString(m_text); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;

    [[nodiscard]] BSTR get() const noexcept { return m_text; }
    // The old string is freed first, since the callee overwrites the pointer without looking at
    // it.
    [[nodiscard]] BSTR* put() noexcept
    {
        ::SysFreeString(m_text);
        m_text = nullptr;
        return &m_text;
    }
    [[nodiscard]] std::wstring Text() const
    {
        // Taken by its stored length, so embedded nulls survive; a null BSTR reads as empty.
        return m_text == nullptr ? std::wstring() : std::wstring(m_text, ::SysStringLen(m_text));
    }

private:
    BSTR m_text = nullptr;
};

} // namespace win
