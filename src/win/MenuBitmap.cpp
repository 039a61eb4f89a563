// Icons turned into menu bitmaps.
#include "win/MenuBitmap.h"

#include <cstdint>
#include <span>

namespace win {

namespace {

// A memory device context with one bitmap selected into it for its lifetime.
class BitmapCanvas {
public:
    explicit BitmapCanvas(HBITMAP bitmap) noexcept
        : m_dc(::CreateCompatibleDC(nullptr)), m_previous(m_dc != nullptr ? ::SelectObject(m_dc, bitmap) : nullptr)
    {
    }
    ~BitmapCanvas()
    {
        // The bitmap must leave the context before the context goes: GDI does not delete a bitmap
        // that is still selected, nor select it into a second context.
        if (m_dc != nullptr) {
            ::SelectObject(m_dc, m_previous);
            ::DeleteDC(m_dc);
        }
    }
    BitmapCanvas(const BitmapCanvas&) = delete;
    BitmapCanvas& operator=(const BitmapCanvas&) = delete;

    [[nodiscard]] HDC Dc() const noexcept { return m_dc; }

private:
    HDC m_dc;
    HGDIOBJ m_previous;
};

// `values` looks into memory that `bitmap` owns, so it is valid only while that bitmap lives; it
// stays empty when the bitmap could not be created.
struct Pixels {
    UniqueBitmap bitmap;
    std::span<std::uint32_t> values;  // 0xAARRGGBB, top row first
};

Pixels TopDownBitmap(int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height puts the top row first in memory; a positive one would store the rows
    // bottom up.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    Pixels pixels;
    pixels.bitmap.reset(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (pixels.bitmap && bits != nullptr) {
        pixels.values = {static_cast<std::uint32_t*>(bits), static_cast<size_t>(width) * static_cast<size_t>(height)};
    }
    return pixels;
}

bool Draw(const Pixels& pixels, HICON icon, int width, int height, UINT what)
{
    const BitmapCanvas canvas(pixels.bitmap.get());
    // GDI may batch its drawing, so the flush below has to come before the caller reads the pixels
    // through `values`.
    const bool drawn = canvas.Dc() != nullptr && ::DrawIconEx(canvas.Dc(), 0, 0, icon, width, height, 0, nullptr, what);
    ::GdiFlush();
    return drawn;
}

constexpr std::uint32_t kAlpha = 0xFF000000u;

// One pixel with a nonzero alpha is enough. An icon that drew nothing visible also answers false
// and goes on to the mask.
bool HasAlpha(std::span<const std::uint32_t> values)
{
    for (const std::uint32_t value : values) {
        if ((value & kAlpha) != 0) {
            return true;
        }
    }
    return false;
}

} // namespace

HICON ShieldIcon(int size) noexcept
{
    // With LR_SHARED the system keeps the icon, so the caller must not destroy it or put it in a
    // UniqueIcon.
    return static_cast<HICON>(::LoadImageW(nullptr, IDI_SHIELD, IMAGE_ICON, size, size, LR_SHARED));
}

// The caller owns the result, which is empty when the icon is null, a size is not positive or a
// drawing step fails.
UniqueBitmap MenuBitmapFromIcon(HICON icon, int width, int height)
{
    if (icon == nullptr || width <= 0 || height <= 0) {
        return {};
    }
    Pixels image = TopDownBitmap(width, height);
    if (image.values.empty() || !Draw(image, icon, width, height, DI_NORMAL)) {
        return {};
    }
    // An icon with alpha is blended onto the transparent black bitmap: its colours come out
    // premultiplied already. One without alpha leaves every alpha at zero: its mask decides.
    if (HasAlpha(image.values)) {
        // The bitmap is a member, not a local, so it needs an explicit move; UniqueBitmap cannot
        // be copied.
        return std::move(image.bitmap);
    }
    const Pixels mask = TopDownBitmap(width, height);
    if (mask.values.empty() || !Draw(mask, icon, width, height, DI_MASK)) {
        return {};
    }
    // Both bitmaps have the same size and row order, so one index names the same pixel in each.
    // Under a black mask 0x00336699 becomes 0xFF336699; elsewhere the pixel becomes 0, fully
    // transparent.
    for (size_t i = 0; i < image.values.size(); ++i) {
        // The mask is black where the icon is opaque.
        image.values[i] = (mask.values[i] & 0x00FFFFFFu) == 0 ? image.values[i] | kAlpha : 0;
    }
    return std::move(image.bitmap);
}

// Changes the pixels in place, so a second call fades them again; a bitmap it refuses is left
// untouched.
bool GreyMenuBitmap(HBITMAP bitmap) noexcept
{
    DIBSECTION section{};
    // GetObjectW fills a whole DIBSECTION only for a DIB section; other bitmaps give the shorter
    // BITMAP and no pixels to reach.
    if (::GetObjectW(bitmap, sizeof(section), &section) != sizeof(section) || section.dsBm.bmBits == nullptr ||
        section.dsBm.bmBitsPixel != 32) {
        return false;
    }
    const std::span<std::uint32_t> values{
        static_cast<std::uint32_t*>(section.dsBm.bmBits),
        static_cast<size_t>(section.dsBm.bmWidth) * static_cast<size_t>(section.dsBm.bmHeight)};
    for (std::uint32_t& value : values) {
        // The weights add up to 100, so dividing by 200 gives half the brightness: opaque white
        // 0xFFFFFFFF becomes 0x7F7F7F7F. Colours no greater than their alpha stay so.
        const std::uint32_t red = (value >> 16) & 0xFF;
        const std::uint32_t green = (value >> 8) & 0xFF;
        const std::uint32_t blue = value & 0xFF;
        // Premultiplied: the grey and the alpha are halved together.
        const std::uint32_t grey = (red * 30 + green * 59 + blue * 11) / 200;
        const std::uint32_t alpha = (value >> 24) / 2;
        value = (alpha << 24) | (grey << 16) | (grey << 8) | grey;
    }
    ::GdiFlush();
    return true;
}

// Finds the item by command id, not position, and changes only its bitmap. The menu does not take
// ownership: the bitmap must outlive its use there, and the caller deletes it.
bool SetMenuItemBitmap(HMENU menu, UINT id, HBITMAP bitmap) noexcept
{
    MENUITEMINFOW item{};
    item.cbSize = sizeof(item);
    item.fMask = MIIM_BITMAP;
    item.hbmpItem = bitmap;
    return ::SetMenuItemInfoW(menu, id, FALSE, &item) != FALSE;
}

} // namespace win
