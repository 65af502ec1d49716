#pragma once

#include <stdexcept>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace Engine {

// 4x4 float matrix, column-major (m[column * 4 + row]) so data() goes straight to OpenGL.
// Column vectors: transforming is M * v, and (A * B) * v applies B first.
struct Matrix4x4 {
    float m[16] = {0.0f};

    constexpr Matrix4x4() = default;

    static constexpr Matrix4x4 zero() { return {}; }
    static constexpr Matrix4x4 identity() {
        Matrix4x4 r;
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
        return r;
    }

    constexpr float& operator()(int row, int column) { return m[Index(row, column)]; }
    constexpr float operator()(int row, int column) const { return m[Index(row, column)]; }
    const float* data() const { return m; }

    static Matrix4x4 Translate(Vector3 position);
    static Matrix4x4 Rotate(Quaternion rotation);
    static Matrix4x4 Scale(Vector3 scale);
    // Scale first, then rotate, then translate: the local-to-world matrix of a transform.
    static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
    // Left-handed projection: the camera looks down +Z; the near plane maps to clip z = -1 and the far plane
    // to +1, as OpenGL's default depth range expects.
    static Matrix4x4 Perspective(float fovDeg, float aspect, float zNear, float zFar);
    // Same depth convention, for UI and shadow views.
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    // The local-to-world matrix of an object at `from` facing `to` (invert it for a view matrix).
    static Matrix4x4 LookAt(Vector3 from, Vector3 to, Vector3 up = Vector3::up());

    // General inverse; a singular matrix yields zero().
    static Matrix4x4 Inverse(const Matrix4x4& matrix);
    Matrix4x4 inverse() const { return Inverse(*this); }
    static Matrix4x4 Transpose(const Matrix4x4& matrix);
    Matrix4x4 transpose() const { return Transpose(*this); }
    float determinant() const;

    // Full projective transform of a point (divides by w).
    Vector3 MultiplyPoint(Vector3 point) const;
    // Affine transform of a point (ignores the bottom row); cheaper for TRS matrices.
    Vector3 MultiplyPoint3x4(Vector3 point) const;
    // Rotation and scale only, no translation.
    Vector3 MultiplyVector(Vector3 vector) const;

    Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }

private:
    static constexpr int Index(int row, int column) {
        if (row < 0 || row > 3 || column < 0 || column > 3) throw std::out_of_range("Matrix4x4 index");
        return column * 4 + row;
    }
};

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
bool operator==(const Matrix4x4& a, const Matrix4x4& b);
inline bool operator!=(const Matrix4x4& a, const Matrix4x4& b) {
    return !(a == b);
}

}  // namespace Engine
