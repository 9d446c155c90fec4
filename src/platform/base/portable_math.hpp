#pragma once
// The few transcendental functions play calls, written out with nothing but
// IEEE arithmetic (+, -, *, /, sqrt), so that every build gives the same bits:
// the C libraries of the desktop (glibc) and of the browser (musl) round some
// arguments differently, and one ulp in an angle table or a direction is
// enough to make a recorded game play otherwise.
//
// Each result is the exact value rounded to nearest (sin and cos through
// double-double arithmetic; acos of a float through a double well below a
// float's ulp), so it agrees with a correctly rounded C library wherever that
// one is right. Meant for the arguments play uses (angles of a few turns);
// huge arguments lose accuracy but still give the same bits everywhere.

namespace ombrast::platform::math {

double sin(double x);
double cos(double x);
float acos(float x);

}  // namespace ombrast::platform::math
