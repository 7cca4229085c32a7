/*
 * Composes and inverts 2-D affine transforms held as six doubles. Each composing step is applied
 * after the transform already held, so call order matters. Results that mix several fields are
 * worked out in locals, then stored together through setTo.
 */
#include "platform/Matrix.h"

#include <cmath>

namespace platform {

void Matrix::setTo(double ma, double mb, double mc, double md, double mtx, double mty) {
    a = ma; b = mb; c = mc; d = md; tx = mtx; ty = mty;
}

void Matrix::identity() { setTo(1, 0, 0, 1, 0, 0); }

void Matrix::translate(double dx, double dy) {
    tx += dx;
    ty += dy;
}

void Matrix::scale(double sx, double sy) {
    a *= sx; b *= sy;
    c *= sx; d *= sy;
    // The offset scales too, because scaling comes after it: tx = 10 scaled by 2 gives 20.
    tx *= sx; ty *= sy;
}

void Matrix::rotate(double radians) {
    double cs = std::cos(radians), sn = std::sin(radians);
    double na = a * cs - b * sn;
    double nb = a * sn + b * cs;
    double nc = c * cs - d * sn;
    double nd = c * sn + d * cs;
    double ntx = tx * cs - ty * sn;
    double nty = tx * sn + ty * cs;
    setTo(na, nb, nc, nd, ntx, nty);
}

void Matrix::concat(const Matrix& m) {
    // All reads finish before setTo writes, so m may be this same matrix.
    double na = a * m.a + b * m.c;
    double nb = a * m.b + b * m.d;
    double nc = c * m.a + d * m.c;
    double nd = c * m.b + d * m.d;
    double ntx = tx * m.a + ty * m.c + m.tx;
    double nty = tx * m.b + ty * m.d + m.ty;
    setTo(na, nb, nc, nd, ntx, nty);
}

void Matrix::invert() {
    double det = a * d - b * c;
    if (det == 0) {
        setTo(0, 0, 0, 0, -tx, -ty);
        return;
    }
    double na = d / det, nb = -b / det, nc = -c / det, nd = a / det;
    // Carries the offset back through the inverted axes: with a = 2, b = c = 0 and tx = 10, ntx is
    // -5, so 16 returns to 3.
    double ntx = -(na * tx + nc * ty);
    double nty = -(nb * tx + nd * ty);
    setTo(na, nb, nc, nd, ntx, nty);
}

void Matrix::createBox(double scaleX, double scaleY, double rotation, double ptx, double pty) {
    double cs = std::cos(rotation), sn = std::sin(rotation);
    setTo(scaleX * cs, scaleY * sn, -scaleX * sn, scaleY * cs, ptx, pty);
}

void Matrix::createGradientBox(double width, double height, double rotation, double ptx, double pty) {
    const double side = 2 * kGradientHalfSide;
    double sx = width / side, sy = height / side;
    double cs = std::cos(rotation), sn = std::sin(rotation);
    // The origin lands on the box's middle: ptx = 10 and width = 100 give 60.
    setTo(cs * sx, sn * sy, -sn * sx, cs * sy, ptx + width / 2, pty + height / 2);
}

} // namespace platform
