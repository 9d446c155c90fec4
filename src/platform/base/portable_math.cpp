#include "platform/base/portable_math.hpp"

#include <array>
#include <cmath>

namespace ombrast::platform::math {
namespace {

// A double-double: the value hi + lo, |lo| at most half an ulp of hi.
struct Dd {
    double hi = 0;
    double lo = 0;
};

Dd two_sum(double a, double b) {
    const double s = a + b;
    const double v = s - a;
    return {s, (a - (s - v)) + (b - v)};
}

Dd quick_two_sum(double a, double b) {  // |a| >= |b|
    const double s = a + b;
    return {s, b - (s - a)};
}

// Dekker's exact product (no fused multiply-add, which not every build has in hardware).
Dd two_product(double a, double b) {
    constexpr double splitter = 134217729.0;  // 2^27 + 1
    const double ta = splitter * a;
    const double ah = ta - (ta - a);
    const double al = a - ah;
    const double tb = splitter * b;
    const double bh = tb - (tb - b);
    const double bl = b - bh;
    const double p = a * b;
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

Dd add(Dd a, Dd b) {
    const Dd s = two_sum(a.hi, b.hi);
    const Dd t = two_sum(a.lo, b.lo);
    Dd r = quick_two_sum(s.hi, s.lo + t.hi);
    return quick_two_sum(r.hi, r.lo + t.lo);
}

Dd negate(Dd a) { return {-a.hi, -a.lo}; }

Dd multiply(Dd a, Dd b) {
    const Dd p = two_product(a.hi, b.hi);
    return quick_two_sum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

Dd divide(Dd a, double b) {
    const double q1 = a.hi / b;
    const Dd p = two_product(q1, b);
    const Dd r = add(a, negate(p));
    const double q2 = r.hi / b;
    return quick_two_sum(q1, q2);
}

// pi/2 to about 160 bits, as three doubles.
constexpr double half_pi_1 = 1.5707963267948966;
constexpr double half_pi_2 = 6.123233995736766e-17;
constexpr double half_pi_3 = -1.4973849048591698e-33;

// 1/n! for n = 0..terms-1, as double-doubles.
constexpr int terms = 32;
std::array<Dd, terms> inverse_factorials() {
    std::array<Dd, terms> f{};
    f[0] = {1.0, 0.0};
    for (int n = 1; n < terms; ++n) f[static_cast<std::size_t>(n)] = divide(f[static_cast<std::size_t>(n - 1)], n);
    return f;
}

const std::array<Dd, terms>& factorials() {
    static const std::array<Dd, terms> f = inverse_factorials();
    return f;
}

// The Taylor series of sin (first = 1) or cos (first = 0) for |r| <= pi/4:
// the terms past r^31/31! are below 1e-33 there.
Dd series(Dd r, int first) {
    const Dd r2 = multiply(r, r);
    const auto& f = factorials();
    int n = terms - 1;
    if ((n - first) % 2 != 0) --n;
    Dd sum = f[static_cast<std::size_t>(n)];
    // Horner's rule in r^2; each step's minus gives the series its alternating signs.
    for (n -= 2; n >= first; n -= 2) sum = add(f[static_cast<std::size_t>(n)], negate(multiply(sum, r2)));
    return first == 1 ? multiply(sum, r) : sum;
}

// x = quadrant * pi/2 + r, |r| <= pi/4 (about), r as a double-double.
Dd reduce(double x, int& quadrant) {
    const double k = std::nearbyint(x / half_pi_1);
    quadrant = static_cast<int>(std::fmod(k, 4.0));
    if (quadrant < 0) quadrant += 4;
    Dd r = add({x, 0}, negate(two_product(k, half_pi_1)));
    r = add(r, negate(two_product(k, half_pi_2)));
    return add(r, {-k * half_pi_3, 0});
}

// sin(x + quadrant * pi/2) from the reduced argument.
double sine_in(Dd r, int quadrant) {
    switch (quadrant) {
        case 0: return series(r, 1).hi;
        case 1: return series(r, 0).hi;
        case 2: return -series(r, 1).hi;
        default: return -series(r, 0).hi;
    }
}

// The Taylor coefficients of asin: x + x^3/6 + 3x^5/40 + ...; for |x| <= 1/2
// the terms past the 40th are below a double's ulp of the sum.
constexpr int asin_terms = 40;
std::array<double, asin_terms> asin_coefficients() {
    std::array<double, asin_terms> c{};
    double central = 1.0;  // (2n)! / (4^n (n!)^2)
    for (int n = 0; n < asin_terms; ++n) {
        if (n > 0) central *= (2.0 * n - 1.0) / (2.0 * n);
        c[static_cast<std::size_t>(n)] = central / (2.0 * n + 1.0);
    }
    return c;
}

double asin_series(double x) {  // |x| <= 1/2
    static const std::array<double, asin_terms> c = asin_coefficients();
    const double x2 = x * x;
    double sum = c[asin_terms - 1];
    for (int n = asin_terms - 2; n >= 1; --n) sum = c[static_cast<std::size_t>(n)] + sum * x2;
    return x + x * x2 * sum;
}

}  // namespace

double sin(double x) {
    if (!std::isfinite(x)) return x - x;  // NaN for NaN and infinities
    int quadrant = 0;
    const Dd r = reduce(x, quadrant);
    return sine_in(r, quadrant);
}

double cos(double x) {
    if (!std::isfinite(x)) return x - x;
    int quadrant = 0;
    const Dd r = reduce(x, quadrant);
    return sine_in(r, (quadrant + 1) % 4);
}

float acos(float x) {
    const double v = x;
    if (!(v >= -1.0 && v <= 1.0)) return (x - x) / (x - x);  // NaN outside [-1, 1]
    constexpr double pi = 2 * half_pi_1;
    double a = 0;
    if (v > 0.5) {
        a = 2.0 * asin_series(std::sqrt((1.0 - v) / 2.0));
    } else if (v < -0.5) {
        a = pi - 2.0 * asin_series(std::sqrt((1.0 + v) / 2.0));
    } else {
        a = half_pi_1 - asin_series(v);
    }
    return static_cast<float>(a);
}

}  // namespace ombrast::platform::math
