// The owners of the platform's handles: what they hold is given back exactly once, also when
// an owner is filled again.
#include "win/Handles.h"

#include <gtest/gtest.h>

#include <unknwn.h>

#include <utility>

namespace {

// A COM object that counts its releases, so an owner's leaks and double releases show.
class CountedObject : public IUnknown {
public:
    int releases = 0;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        ++releases;
        return 1;
    }
};

} // namespace

TEST(ComPtr, ReleasesWhatItHeldWhenFilledAgainMovedOverOrGone)
{
    CountedObject first;
    CountedObject second;
    CountedObject third;
    {
        win::ComPtr<IUnknown> pointer;
        *pointer.put() = &first;
        *pointer.put_void() = &second;
        EXPECT_EQ(first.releases, 1) << "filling it again leaked what it held";
        EXPECT_EQ(pointer.get(), &second);

        win::ComPtr<IUnknown> other;
        *other.put() = &third;
        pointer = std::move(other);
        EXPECT_EQ(second.releases, 1);
        EXPECT_EQ(third.releases, 0);
        EXPECT_FALSE(other);
    }
    EXPECT_EQ(first.releases, 1);
    EXPECT_EQ(second.releases, 1);
    EXPECT_EQ(third.releases, 1);
}
