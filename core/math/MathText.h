#pragma once
// Text forms of the math types on the engine's text streams.
#include <iosfwd>

struct ePoint2;
struct ePoint3;
struct ePoint4;
struct eQuat;
struct eAxisAngle;
struct eBox3;
struct eSRP;
struct eMatrix4;

std::ostream& operator<<(std::ostream& os, const ePoint2& p);
std::ostream& operator<<(std::ostream& os, const ePoint3& p);
std::ostream& operator<<(std::ostream& os, const ePoint4& p);
std::ostream& operator<<(std::ostream& os, const eQuat& q);
// The angle in degrees.
std::ostream& operator<<(std::ostream& os, const eAxisAngle& a);
// Min then max, without separator.
std::ostream& operator<<(std::ostream& os, const eBox3& b);
// "[ " scale ", " rotation ", " rotation as axis-angle ", " position " ]".
std::ostream& operator<<(std::ostream& os, const eSRP& t);
// Four lines, one column each.
std::ostream& operator<<(std::ostream& os, const eMatrix4& m);
