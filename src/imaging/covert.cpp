#include "imaging/covert.h"

#include "imaging/wordkernels.h"

namespace {

uint32_t Planes(bool red, bool green, bool blue)
{
    return PlaneMask(red, 16) | PlaneMask(green, 8) | PlaneMask(blue, 0);
}

} // namespace

std::array<uint32_t, 8> CovertPalette(bool colour)
{
    std::array<uint32_t, 8> palette{};
    for (uint32_t i = 0; i < 8; ++i) {
        const uint32_t r = (i >> 1) & 1u;
        const uint32_t b = i & 1u;
        const uint32_t g = (i >> 2) & 1u;
        palette[i] = colour ? (r * 0xFF0000u) | (g * 0x00FF00u) | (b * 0x0000FFu) : (32u * i) * 0x010101u;
    }
    return palette;
}

void RenderCovertImage(bool red, bool green, bool blue, bool colour, Picture& picture)
{
    const std::array<uint32_t, 8> palette = CovertPalette(colour);
    const uint32_t planes = Planes(red, green, blue);
    for (int32_t y = 0; y < picture.Height(); ++y) {
        uint32_t* row = picture.ScanLine(y);
        LookUpCarrierPalette(row, row, static_cast<std::size_t>(picture.Width()), planes, palette);
    }
}

Picture CovertImageOf(bool red, bool green, bool blue, bool colour, const Picture& source)
{
    const std::array<uint32_t, 8> palette = CovertPalette(colour);
    const uint32_t planes = Planes(red, green, blue);
    return Picture::Derived(source, [&](const uint32_t* from, uint32_t* to, std::size_t count) {
        LookUpCarrierPalette(from, to, count, planes, palette);
    });
}

void RenderCovertImageOf(bool red, bool green, bool blue, bool colour, const Picture& source, Picture& target)
{
    if (target.Width() != source.Width() || target.Height() != source.Height()) {
        target = CovertImageOf(red, green, blue, colour, source);
        return;
    }
    LookUpCarrierPalette(source.Words().data(), target.Words().data(), source.PixelCount(), Planes(red, green, blue),
                         CovertPalette(colour));
}
