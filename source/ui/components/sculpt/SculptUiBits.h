#pragma once

namespace tarvel
{
// The 9-bit Sculpt UI value the processor keeps for the view: bit 0 the shown equaliser (0 Pre,
// 1 Post), bit 1 the spectrum display, bits 2-4 the selected Pre band, bits 5-7 the selected
// Post band, bit 8 the dynamics row.
struct SculptUiBits
{
    static constexpr int mask = 0x1ff;

    static constexpr int shownEq (int value) noexcept { return value & 1; }
    static constexpr bool fftEnabled (int value) noexcept { return ((value >> 1) & 1) != 0; }
    static constexpr int selectedBand (int value, int eq) noexcept { return (value >> bandShift (eq)) & 7; }
    static constexpr bool dynamicsDetails (int value) noexcept { return ((value >> 8) & 1) != 0; }

    static constexpr int withShownEq (int value, int eq) noexcept { return withBit (value, 0, eq != 0); }
    static constexpr int withFftEnabled (int value, bool on) noexcept { return withBit (value, 1, on); }
    static constexpr int withDynamicsDetails (int value, bool on) noexcept { return withBit (value, 8, on); }
    static constexpr int withSelectedBand (int value, int eq, int band) noexcept
    {
        const int shift = bandShift (eq);
        const int b = band < 0 ? 0 : (band > 7 ? 7 : band);
        return ((value & ~(7 << shift)) | (b << shift)) & mask;
    }

private:
    static constexpr int bandShift (int eq) noexcept { return eq != 0 ? 5 : 2; }
    static constexpr int withBit (int value, int bit, bool on) noexcept
    {
        return (on ? (value | (1 << bit)) : (value & ~(1 << bit))) & mask;
    }
};
} // namespace tarvel
