#include "imaging/lowbits.h"

#include "imaging/wordkernels.h"

namespace {
constexpr uint32_t kKeptByClear = 0x00FEFEFEu;
}

void ClearLowBits(Picture& picture)
{
    for (int32_t y = 0; y < picture.Height(); ++y) {
        uint32_t* row = picture.ScanLine(y);
        MaskWords(row, row, static_cast<std::size_t>(picture.Width()), kKeptByClear);
    }
}

Picture WithoutLowBits(const Picture& source)
{
    return MaskedCopy(source, kKeptByClear);
}
