#pragma once

#include "platform/Point.h"

namespace platform {

// A 2-D affine transform: x' = a·x + c·y + tx, y' = b·x + d·y + ty.
// Every operation that "adds" a transform (translate, scale, rotate,
// concat) applies it after the transform already held.
struct Matrix {
    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double tx = 0;
    double ty = 0;

    Matrix() = default;
    Matrix(double ma, double mb, double mc, double md, double mtx, double mty)
        : a(ma), b(mb), c(mc), d(md), tx(mtx), ty(mty) {}

    void setTo(double ma, double mb, double mc, double md, double mtx, double mty);
    void identity();
    bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
    void translate(double dx, double dy);
    void scale(double sx, double sy);
    // Turns by `radians`; positive turns clockwise on a screen whose y axis points down.
    void rotate(double radians);
    // this = this followed by m.
    void concat(const Matrix& m);
    // Inverts in place; a singular matrix becomes the identity scaled to
    // zero (a = b = c = d = 0) with the translation negated, never NaN.
    void invert();
    // Sets the matrix to scale, then rotate, then translate.
    void createBox(double scaleX, double scaleY, double rotation = 0, double tx = 0, double ty = 0);
    // Half the side of the gradient square, which is centred on the origin:
    // a gradient's colours run across it, and a box places it in a shape.
    static constexpr double kGradientHalfSide = 819.2;
    // The matrix that maps the gradient square (±kGradientHalfSide on both
    // axes) onto a box of width × height at (tx, ty), turned by rotation.
    void createGradientBox(double width, double height, double rotation = 0, double tx = 0, double ty = 0);

    Point transformPoint(const Point& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Point deltaTransformPoint(const Point& p) const { return {a * p.x + c * p.y, b * p.x + d * p.y}; }

    Matrix clone() const { return *this; }
    bool equals(const Matrix& m) const {
        return a == m.a && b == m.b && c == m.c && d == m.d && tx == m.tx && ty == m.ty;
    }
    bool operator==(const Matrix& m) const { return equals(m); }
};

} // namespace platform
