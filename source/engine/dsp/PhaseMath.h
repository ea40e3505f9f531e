#pragma once

#include <cmath>

namespace tarvel
{
// Branch-free atan2 and sincos accurate to a few units in the last place, written so that loops
// over arrays of them vectorise. The sincos argument reduction is exact for |x| below 2^20.
inline double phaseAtan2 (double y, double x) noexcept
{
    constexpr double tanPi8 = 0.41421356237309504880;
    constexpr double quarterPi = 0.78539816339744830962;
    constexpr double halfPi = 1.5707963267948966192;
    constexpr double pi = 3.1415926535897932385;

    // Every value is computed on both sides and then selected, so that loops vectorise.
    const double ax = std::fabs (x), ay = std::fabs (y);
    const double lo = ay < ax ? ay : ax;
    const double hi = ay < ax ? ax : ay;
    // atan (lo / hi) = pi / 4 + atan ((lo - hi) / (lo + hi)) above tan (pi / 8).
    const bool upper = lo > tanPi8 * hi;
    const double difference = lo - hi, sum = lo + hi, safeHi = hi > 0.0 ? hi : 1.0;
    const double num = upper ? difference : lo;
    const double den = upper ? sum : safeHi;
    const double t = num / den;
    const double z = t * t;
    double p = -0.019176887119062258989;
    p = p * z + 0.039231658295587191303;
    p = p * z - 0.050854497379402598613;
    p = p * z + 0.058581489128022098816;
    p = p * z - 0.066645114473819480001;
    p = p * z + 0.076921831908260865637;
    p = p * z - 0.090909045781239018905;
    p = p * z + 0.11111111015256361727;
    p = p * z - 0.14285714284666542922;
    p = p * z + 0.19999999999995520678;
    p = p * z - 0.3333333333333333016;
    const double r0 = t + t * z * p + (upper ? quarterPi : 0.0);
    const double fromY = halfPi - r0;
    const double r1 = ay > ax ? fromY : r0;
    const double fromLeft = pi - r1;
    const double r2 = x < 0.0 ? fromLeft : r1;
    return std::copysign (r2, y);
}

inline void phaseSinCos (double x, double& sine, double& cosine) noexcept
{
    constexpr double twoOverPi = 0.63661977236758134308;
    constexpr double round = 6755399441055744.0; // 1.5 x 2^52: adding and removing it rounds to an integer
    // pi / 2 in three parts; the first two have short mantissas so k x part is exact.
    constexpr double c1 = 1.570796325802803039550781;
    constexpr double c2 = 9.920935791635221434603409e-10;
    constexpr double c3 = 5.170182981794105568859398e-19;

    const double k = (x * twoOverPi + round) - round;
    const double r = ((x - k * c1) - k * c2) - k * c3;
    const double z = r * r;

    double ps = 1.5915309183057952557e-10;
    ps = ps * z - 2.5051092308431316672e-8;
    ps = ps * z + 2.7557315910939001563e-6;
    ps = ps * z - 0.00019841269836385434484;
    ps = ps * z + 0.0083333333333306993363;
    ps = ps * z - 0.16666666666666664365;
    const double s = r + r * z * ps;

    double pc = -1.1380868171449913386e-11;
    pc = pc * z + 2.0876121534608455566e-9;
    pc = pc * z - 2.7557317151858864553e-7;
    pc = pc * z + 0.000024801587298532259045;
    pc = pc * z - 0.0013888888888887241376;
    pc = pc * z + 0.041666666666666665227;
    const double c = 1.0 - 0.5 * z + z * z * pc;

    // Quadrant k mod 4 as q in {-2, -1, 0, 1, 2} (-2 and 2 are the same quadrant).
    const double q = k - 4.0 * ((k * 0.25 + round) - round);
    const double aq = std::fabs (q);
    const bool odd = aq == 1.0;
    const bool negateSine = (q < 0.0) | (q > 1.5);
    const bool negateCosine = (q > 0.5) | (q < -1.5);
    const double sv = odd ? c : s;
    const double cv = odd ? s : c;
    sine = negateSine ? -sv : sv;
    cosine = negateCosine ? -cv : cv;
}
} // namespace tarvel
