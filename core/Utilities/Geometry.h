#pragma once
#include <string>

namespace doziv {

// CoreGraphics-style geometry in doubles. Rects may have negative sizes; the operations below
// standardise first, as CGRect functions do. The null rect (infinite origin) is what an empty
// intersection returns; an empty rect (zero width or height) is not null.
struct Point {
    double x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};
struct Size {
    double width = 0, height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};
struct Rect {
    Point origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
    static Rect null();
    static Rect infinite();

    bool isNull() const;
    bool isEmpty() const;  // null, or zero width or height
    bool isInfinite() const;
    Rect standardized() const;
    double minX() const;
    double midX() const;
    double maxX() const;
    double minY() const;
    double midY() const;
    double maxY() const;
    double width() const;   // absolute
    double height() const;  // absolute
    // Null when they do not meet; rects sharing only an edge meet in a zero-width (or zero-height) rect.
    Rect intersection(const Rect& other) const;
    Rect unionWith(const Rect& other) const;
    bool intersects(const Rect& other) const;  // overlap with positive area: touching edges do not count
    bool contains(const Point& point) const;   // min edges inclusive, max edges exclusive
    bool contains(const Rect& other) const;
    Rect insetBy(double dx, double dy) const;  // null when the result would be negative
    Rect offsetBy(double dx, double dy) const;
    // Smallest integral rect containing this one: origin floored, max edges ceiled; an axis of zero size
    // stays zero (an empty rect stays empty); null stays null.
    Rect integral() const;
    std::string debugDescription() const;
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace doziv
