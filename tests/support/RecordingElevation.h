// A stand-in for the process's rights: answers the elevation query as a test chose (Wine's
// own answer is always "elevated") and records each elevated start instead of making it.
#pragma once

#include "win/Elevation.h"

#include <string>
#include <vector>

namespace testing_support {

struct ElevatedStart {
    HWND owner;
    std::wstring verb;
    std::wstring file;
    std::wstring parameters;
};

class RecordingElevation : public win::Elevation {
public:
    explicit RecordingElevation(bool elevatedAnswer = false) : elevated(elevatedAnswer), m_scope(*this) {}

    bool IsElevated() override { return elevated; }
    DWORD Start(HWND owner, const wchar_t* verb, const std::wstring& file, const std::wstring& parameters) override
    {
        starts.push_back({owner, verb != nullptr ? verb : L"", file, parameters});
        return startError;
    }

    bool elevated;
    DWORD startError = 0;  // ERROR_CANCELLED: the user refused the prompt
    std::vector<ElevatedStart> starts;

private:
    win::ScopedSeam<win::Elevation> m_scope;
};

} // namespace testing_support
