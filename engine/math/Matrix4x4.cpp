/*
 * Builds transform and projection matrices, and combines, inverts and applies them. Most builders
 * start from a matrix that is already right in most entries and overwrite the rest. LookAt goes
 * through TRS, and TRS through Rotate, which normalizes the quaternion for both. Points and
 * directions are treated as columns, with translation in the fourth matrix column.
 */
#include "engine/math/Matrix4x4.h"

#include <cmath>
#include <utility>

namespace Engine {

Matrix4x4 Matrix4x4::Translate(Vector3 position) {
    Matrix4x4 r = identity();
    r.m[12] = position.x;
    r.m[13] = position.y;
    r.m[14] = position.z;
    return r;
}

Matrix4x4 Matrix4x4::Rotate(Quaternion q) {
    // The formulas below hold only for a unit quaternion; q is a copy, so the caller's value is
    // untouched. A quarter turn about Y (y = w = 0.7071) gives yy = wy = 0.5, so column 2 becomes
    // (1, 0, 0) and +Z turns to +X.
    q.Normalize();
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Matrix4x4 r = identity();
    r(0, 0) = 1.0f - 2.0f * (yy + zz);
    r(0, 1) = 2.0f * (xy - wz);
    r(0, 2) = 2.0f * (xz + wy);
    r(1, 0) = 2.0f * (xy + wz);
    r(1, 1) = 1.0f - 2.0f * (xx + zz);
    r(1, 2) = 2.0f * (yz - wx);
    r(2, 0) = 2.0f * (xz - wy);
    r(2, 1) = 2.0f * (yz + wx);
    r(2, 2) = 1.0f - 2.0f * (xx + yy);
    return r;
}

Matrix4x4 Matrix4x4::Scale(Vector3 scale) {
    Matrix4x4 r = identity();
    r.m[0] = scale.x;
    r.m[5] = scale.y;
    r.m[10] = scale.z;
    return r;
}

Matrix4x4 Matrix4x4::TRS(Vector3 position, Quaternion rotation, Vector3 scale) {
    Matrix4x4 r = Rotate(rotation);
    // Scaling the columns equals Rotate * Scale, and filling the last column afterwards leaves the
    // translation unscaled, so no matrix products are needed.
    for (int row = 0; row < 3; ++row) {
        r(row, 0) *= scale.x;
        r(row, 1) *= scale.y;
        r(row, 2) *= scale.z;
    }
    r.m[12] = position.x;
    r.m[13] = position.y;
    r.m[14] = position.z;
    return r;
}

Matrix4x4 Matrix4x4::Perspective(float fovDeg, float aspect, float zNear, float zFar) {
    const float f = 1.0f / std::tan(fovDeg * Mathf::Deg2Rad * 0.5f);
    // Starts from zeros because r(3, 3) must be 0: with r(3, 2) = 1, w becomes the depth z. For
    // zNear 1 and zFar 3, r(2, 2) is 2 and r(2, 3) is -3, so z = 1 gives -1 / 1 = -1 and z = 3
    // gives 3 / 3 = 1.
    Matrix4x4 r;
    r(0, 0) = f / aspect;
    r(1, 1) = f;
    r(2, 2) = (zFar + zNear) / (zFar - zNear);
    r(2, 3) = -2.0f * zFar * zNear / (zFar - zNear);
    r(3, 2) = 1.0f;
    return r;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    // Identity keeps w at 1, so size does not change with depth. With left 0 and right 800, x = 0
    // maps to -1 and x = 800 to 1.
    Matrix4x4 r = identity();
    r(0, 0) = 2.0f / (right - left);
    r(1, 1) = 2.0f / (top - bottom);
    r(2, 2) = 2.0f / (zFar - zNear);
    r(0, 3) = -(right + left) / (right - left);
    r(1, 3) = -(top + bottom) / (top - bottom);
    r(2, 3) = -(zFar + zNear) / (zFar - zNear);
    return r;
}

Matrix4x4 Matrix4x4::LookAt(Vector3 from, Vector3 to, Vector3 up) {
    // When from equals to, LookRotation returns identity and the result is a pure translation.
    return TRS(from, Quaternion::LookRotation(to - from, up), Vector3::one());
}

Matrix4x4 Matrix4x4::Transpose(const Matrix4x4& a) {
    Matrix4x4 r;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) r(row, column) = a(column, row);
    return r;
}

float Matrix4x4::determinant() const {
    const Matrix4x4& a = *this;
    float det = 0.0f;
    // Laplace expansion along the first row, with 3x3 minors.
    for (int c = 0; c < 4; ++c) {
        // The columns left after dropping c, in ascending order, which the alternating signs below
        // depend on.
        int cols[3];
        for (int i = 0, k = 0; i < 4; ++i)
            if (i != c) cols[k++] = i;
        const float minor = a(1, cols[0]) * (a(2, cols[1]) * a(3, cols[2]) - a(2, cols[2]) * a(3, cols[1])) -
                            a(1, cols[1]) * (a(2, cols[0]) * a(3, cols[2]) - a(2, cols[2]) * a(3, cols[0])) +
                            a(1, cols[2]) * (a(2, cols[0]) * a(3, cols[1]) - a(2, cols[1]) * a(3, cols[0]));
        det += ((c % 2 == 0) ? 1.0f : -1.0f) * a(0, c) * minor;
    }
    return det;
}

Matrix4x4 Matrix4x4::Inverse(const Matrix4x4& matrix) {
    // Gauss-Jordan elimination with partial pivoting, in double for headroom on large translations.
    double a[4][8];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            a[row][column] = matrix(row, column);
            a[row][column + 4] = row == column ? 1.0 : 0.0;
        }
    for (int col = 0; col < 4; ++col) {
        // Rows above col already hold finished pivots, so the search runs downward from col.
        // Taking the largest entry limits rounding error and finds a usable row when the diagonal
        // is 0.
        int pivot = col;
        for (int row = col + 1; row < 4; ++row)
            if (std::fabs(a[row][col]) > std::fabs(a[pivot][col])) pivot = row;
        // A scale of 0 on one axis leaves a column without a pivot and ends here.
        if (std::fabs(a[pivot][col]) < 1e-12) return zero();
        if (pivot != col)
            for (int k = 0; k < 8; ++k) std::swap(a[col][k], a[pivot][k]);
        const double inv = 1.0 / a[col][col];
        for (int k = 0; k < 8; ++k) a[col][k] *= inv;
        for (int row = 0; row < 4; ++row) {
            if (row == col) continue;
            // Saved before the loop, whose pass at k == col clears a[row][col].
            const double factor = a[row][col];
            if (factor == 0.0) continue;
            for (int k = 0; k < 8; ++k) a[row][k] -= factor * a[col][k];
        }
    }
    Matrix4x4 r;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) r(row, column) = static_cast<float>(a[row][column + 4]);
    return r;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    const Matrix4x4& a = *this;
    const float x = a(0, 0) * p.x + a(0, 1) * p.y + a(0, 2) * p.z + a(0, 3);
    const float y = a(1, 0) * p.x + a(1, 1) * p.y + a(1, 2) * p.z + a(1, 3);
    const float z = a(2, 0) * p.x + a(2, 1) * p.y + a(2, 2) * p.z + a(2, 3);
    const float w = a(3, 0) * p.x + a(3, 1) * p.y + a(3, 2) * p.z + a(3, 3);
    // For an affine matrix w is 1 and the result matches MultiplyPoint3x4; for a Perspective
    // matrix w is p.z.
    return Vector3{x, y, z} / w;
}

Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
    const Matrix4x4& a = *this;
    return {a(0, 0) * p.x + a(0, 1) * p.y + a(0, 2) * p.z + a(0, 3),
            a(1, 0) * p.x + a(1, 1) * p.y + a(1, 2) * p.z + a(1, 3),
            a(2, 0) * p.x + a(2, 1) * p.y + a(2, 2) * p.z + a(2, 3)};
}

Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
    const Matrix4x4& a = *this;
    return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z, a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z,
            a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z};
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    Matrix4x4 r;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += a(row, k) * b(k, column);
            r(row, column) = s;
        }
    return r;
}

bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
    // Exact comparison, so matrices that differ by rounding alone are unequal.
    for (int i = 0; i < 16; ++i)
        if (a.m[i] != b.m[i]) return false;
    return true;
}

}  // namespace Engine
