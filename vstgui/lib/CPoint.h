/*
 * A plain value type for positions and sizes. Its in-place offset and assignment helpers return
 * the point so calls can be chained, and the arithmetic operators are built on them.
 */
#pragma once
// A point in view coordinates (x to the right, y downward).

#include "VSTGUIBase.h"

namespace VSTGUI {

struct CPoint
{
	CCoord x {0};
	CCoord y {0};

	constexpr CPoint () = default;
	constexpr CPoint (CCoord x_, CCoord y_) : x (x_), y (y_) {}

	CPoint& offset (CCoord dx, CCoord dy)
	{
		x += dx;
		y += dy;
		return *this;
	}
	CPoint& offset (const CPoint& p) { return offset (p.x, p.y); }
	CPoint& operator() (CCoord x_, CCoord y_)
	{
		x = x_;
		y = y_;
		return *this;
	}

	CPoint operator+ (const CPoint& p) const { return {x + p.x, y + p.y}; }
	CPoint operator- (const CPoint& p) const { return {x - p.x, y - p.y}; }
	CPoint& operator+= (const CPoint& p) { return offset (p); }
	// Offsets by the negated components: (5, 3) -= (2, 1) gives (3, 2).
	CPoint& operator-= (const CPoint& p) { return offset (-p.x, -p.y); }
	bool operator== (const CPoint& p) const { return x == p.x && y == p.y; }
	bool operator!= (const CPoint& p) const { return !(*this == p); }
};

} // namespace VSTGUI
