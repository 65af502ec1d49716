/*
 * Builds the mesh for a sprite as a single quad, as a nine-part grid with borders, or as a partial
 * fill. Setters store a value and mark what depends on it: a different sprite also dirties layout,
 * because the preferred size comes from it, while the other settings only dirty the vertices. When
 * the base class needs a new mesh, OnPopulateMesh picks a generator by type. Each generator takes
 * its UVs from the active sprite, or the full texture range when there is none, and writes the
 * graphic's colour into the vertices.
 */
#include "engine/canvas/Image.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/canvas/RectTransform.h"
#include "engine/data/ComponentRegistry.h"

namespace Engine {

TOLVARAN_COMPONENT(Image, "Image");

void Image::Reflect(Reflector<Image>& r) {
    ReflectGraphic(r);
    // Values are written through the setters, so loaded data is clamped and marks the graphic
    // dirty just as a call from code does.
    r.Property<SpritePtr>(
         "sprite", [](const Image& i) { return i.sprite(); }, [](Image& i, SpritePtr s) { i.SetSprite(s); })
        // "type" names the component in data, so the image type goes by another name there.
        .Property<Type>(
            "imageType", [](const Image& i) { return i.type(); }, [](Image& i, Type t) { i.SetType(t); })
        .Property<FillMethod>(
            "fillMethod", [](const Image& i) { return i.fillMethod(); },
            [](Image& i, FillMethod m) { i.SetFillMethod(m); })
        .Property<int>(
            "fillOrigin", [](const Image& i) { return i.fillOrigin(); },
            [](Image& i, int o) { i.SetFillOrigin(o); })
        .Property<float>(
            "fillAmount", [](const Image& i) { return i.fillAmount(); },
            [](Image& i, float a) { i.SetFillAmount(a); })
        .Property<bool>(
            "fillClockwise", [](const Image& i) { return i.fillClockwise(); },
            [](Image& i, bool c) { i.SetFillClockwise(c); })
        .Property<bool>(
            "fillCenter", [](const Image& i) { return i.fillCenter(); },
            [](Image& i, bool c) { i.SetFillCenter(c); })
        .Property<bool>(
            "preserveAspect", [](const Image& i) { return i.preserveAspect(); },
            [](Image& i, bool p) { i.SetPreserveAspect(p); });
}

void Image::SetSprite(SpritePtr sprite) {
    // Setting the same sprite again costs neither a mesh rebuild nor a layout run.
    if (sprite == sprite_) return;
    sprite_ = std::move(sprite);
    SetAllDirty();
}

void Image::SetOverrideSprite(SpritePtr sprite) {
    if (sprite == overrideSprite_) return;
    overrideSprite_ = std::move(sprite);
    SetAllDirty();
}

void Image::SetType(Type type) {
    type_ = type;
    SetVerticesDirty();
}

void Image::SetFillMethod(FillMethod method) {
    fillMethod_ = method;
    SetVerticesDirty();
}

void Image::SetFillOrigin(int origin) {
    fillOrigin_ = origin;
    SetVerticesDirty();
}

void Image::SetFillAmount(float amount) {
    // Clamped before the comparison, so setting 1.5 on an already full image changes nothing.
    const float clamped = Mathf::Clamp01(amount);
    if (clamped == fillAmount_) return;
    fillAmount_ = clamped;
    SetVerticesDirty();
}

void Image::SetFillClockwise(bool clockwise) {
    fillClockwise_ = clockwise;
    SetVerticesDirty();
}

void Image::SetFillCenter(bool fill) {
    fillCenter_ = fill;
    SetVerticesDirty();
}

void Image::SetPreserveAspect(bool preserve) {
    preserveAspect_ = preserve;
    SetVerticesDirty();
}

void Image::SetNativeSize() {
    const SpritePtr& s = activeSprite();
    if (!s) return;
    RectTransform* rt = rectTransform();
    // Bringing the anchors together makes the size delta the full size; between stretched anchors
    // it would be added to the span they cover.
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta(s->size());
}

std::shared_ptr<CanvasTexture> Image::mainTexture() const {
    const SpritePtr& s = activeSprite();
    return s ? s->texture() : CanvasTexture::White();
}

float Image::preferredWidth() const {
    return activeSprite() ? activeSprite()->size().x : 0.0f;
}
float Image::preferredHeight() const {
    return activeSprite() ? activeSprite()->size().y : 0.0f;
}

Rect Image::SpriteUV() const {
    const SpritePtr& s = activeSprite();
    // The full range goes with the white texture that mainTexture() falls back to.
    return s ? s->uvRect() : Rect(0.0f, 0.0f, 1.0f, 1.0f);
}

// The rectangle actually drawn: the node's, or the largest with the sprite's aspect, placed by the pivot.
Rect Image::DrawingRect() const {
    Rect r = rectTransform()->rect();
    const SpritePtr& s = activeSprite();
    // Empty sizes leave here, before the ratios below could divide by zero.
    if (!preserveAspect_ || !s || s->size().x <= 0.0f || s->size().y <= 0.0f || r.width <= 0.0f ||
        r.height <= 0.0f)
        return r;
    const Vector2 pivot = rectTransform()->pivot();
    const float spriteRatio = s->size().x / s->size().y;
    const float rectRatio = r.width / r.height;
    // A sprite of 200 by 100 in a square of 100 has ratio 2 against 1, so the height becomes 50,
    // and a pivot of 0.5 moves it up by 25. In the other case the width shrinks the same way.
    if (spriteRatio > rectRatio) {
        const float h = r.width / spriteRatio;
        r.y += (r.height - h) * pivot.y;
        r.height = h;
    } else {
        const float w = r.height * spriteRatio;
        r.x += (r.width - w) * pivot.x;
        r.width = w;
    }
    return r;
}

namespace {

void AddQuad(VertexHelper& vh, Rect pos, Rect uv, Color32 c) {
    // Indices count from the vertices already present, since sliced images add several quads to
    // one mesh.
    const int start = vh.currentVertCount();
    vh.AddVert({pos.xMin(), pos.yMin(), 0.0f}, c, {uv.xMin(), uv.yMin()});
    vh.AddVert({pos.xMin(), pos.yMax(), 0.0f}, c, {uv.xMin(), uv.yMax()});
    vh.AddVert({pos.xMax(), pos.yMax(), 0.0f}, c, {uv.xMax(), uv.yMax()});
    vh.AddVert({pos.xMax(), pos.yMin(), 0.0f}, c, {uv.xMax(), uv.yMin()});
    vh.AddTriangle(start, start + 1, start + 2);
    vh.AddTriangle(start + 2, start + 3, start);
}

// Cardinal directions come out exact, so a ray along an edge does not graze it.
float Snap(float v) {
    // In float the cosine of 90 degrees is a tiny negative number. With the box's left edge at 0
    // that would make t zero in BoxExit, and the ray would end at the origin.
    return std::fabs(v) < 1e-6f ? 0.0f : v;
}

// Where a ray from the origin at `degrees` leaves the box [boxMin, boxMax] (which contains the origin).
Vector2 BoxExit(float degrees, Vector2 boxMin, Vector2 boxMax) {
    const float rad = degrees * Mathf::Deg2Rad;
    const Vector2 d{Snap(std::cos(rad)), Snap(std::sin(rad))};
    // The nearest side the ray meets decides: at 45 degrees in a box from 0 to 1 both sides give t
    // of about 1.414, so it leaves at (1, 1).
    float t = Mathf::Infinity;
    for (int i = 0; i < 2; ++i) {
        if (d[i] > 0.0f)
            t = Mathf::Min(t, boxMax[i] / d[i]);
        else if (d[i] < 0.0f)
            t = Mathf::Min(t, boxMin[i] / d[i]);
    }
    return t == Mathf::Infinity ? Vector2::zero() : d * t;
}

float Wrap360(float degrees) {
    // fmod keeps the sign of its input, so -90 stays -90 and needs the added turn to become 270.
    float w = std::fmod(degrees, 360.0f);
    return w < 0.0f ? w + 360.0f : w;
}

}  // namespace

void Image::OnPopulateMesh(VertexHelper& vh) {
    switch (type_) {
        case Type::Simple:
            GenerateSimple(vh);
            break;
        case Type::Sliced:
            GenerateSliced(vh);
            break;
        case Type::Filled:
            GenerateFilled(vh);
            break;
    }
}

void Image::GenerateSimple(VertexHelper& vh) const {
    AddQuad(vh, DrawingRect(), SpriteUV(), Color32(color()));
}

// Cuts the rectangle at the border lines into three columns and three rows. Corners keep the
// border size, the sides stretch along one axis and the middle along both. It uses the node's
// rectangle directly, so preserveAspect has no effect on this type.
void Image::GenerateSliced(VertexHelper& vh) const {
    const SpritePtr& s = activeSprite();
    if (!s || s->border().IsZero()) {
        AddQuad(vh, rectTransform()->rect(), SpriteUV(), Color32(color()));
        return;
    }
    const Rect r = rectTransform()->rect();
    const Rect uv = SpriteUV();
    const SpriteBorder b = s->border();
    // Borders that do not fit shrink in proportion.
    float left = b.left, right = b.right, bottom = b.bottom, top = b.top;
    // Borders of 30 and 10 in a width of 20 are halved to 15 and 5, which leaves no middle column.
    // The test against zero keeps the division valid when there are no borders.
    if (left + right > r.width && left + right > 0.0f) {
        const float k = r.width / (left + right);
        left *= k;
        right *= k;
    }
    if (bottom + top > r.height && bottom + top > 0.0f) {
        const float k = r.height / (bottom + top);
        bottom *= k;
        top *= k;
    }
    // At least 1, because the borders are divided by these to turn texels into UVs.
    const float texW = static_cast<float>(Mathf::Max(1, s->texture()->width()));
    const float texH = static_cast<float>(Mathf::Max(1, s->texture()->height()));
    const float xs[4] = {r.xMin(), r.xMin() + left, r.xMax() - right, r.xMax()};
    const float ys[4] = {r.yMin(), r.yMin() + bottom, r.yMax() - top, r.yMax()};
    // Uses the original borders, not the shrunken ones, so a squeezed border still shows all of
    // its picture.
    const float us[4] = {uv.xMin(), uv.xMin() + b.left / texW, uv.xMax() - b.right / texW, uv.xMax()};
    const float vs[4] = {uv.yMin(), uv.yMin() + b.bottom / texH, uv.yMax() - b.top / texH, uv.yMax()};
    const Color32 c(color());
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y) {
            if (x == 1 && y == 1 && !fillCenter_) continue;
            // Skips cells without area, such as those of a border that is zero or a middle that
            // the borders used up.
            if (xs[x + 1] <= xs[x] || ys[y + 1] <= ys[y]) continue;
            AddQuad(vh, Rect::MinMaxRect(xs[x], ys[y], xs[x + 1], ys[y + 1]),
                    Rect::MinMaxRect(us[x], vs[y], us[x + 1], vs[y + 1]), c);
        }
}

void Image::GenerateFilled(VertexHelper& vh) const {
    if (fillAmount_ <= 0.0f) return;
    Rect r = DrawingRect();
    Rect uv = SpriteUV();
    const Color32 c(color());
    switch (fillMethod_) {
        case FillMethod::Horizontal: {
            // Position and UV lose the same fraction, so the picture is uncovered rather than
            // squashed: at a fill of 0.25 a width of 200 is cut by 150 and a quarter of the sprite
            // shows.
            const float cut = r.width * (1.0f - fillAmount_);
            const float uvCut = uv.width * (1.0f - fillAmount_);
            // Every origin other than Right fills from the left; the vertical case treats Top in
            // the same way.
            if (fillOrigin_ == static_cast<int>(OriginHorizontal::Right)) {
                r.SetXMin(r.xMin() + cut);
                uv.SetXMin(uv.xMin() + uvCut);
            } else {
                r.SetXMax(r.xMax() - cut);
                uv.SetXMax(uv.xMax() - uvCut);
            }
            AddQuad(vh, r, uv, c);
            break;
        }
        case FillMethod::Vertical: {
            const float cut = r.height * (1.0f - fillAmount_);
            const float uvCut = uv.height * (1.0f - fillAmount_);
            if (fillOrigin_ == static_cast<int>(OriginVertical::Top)) {
                r.SetYMin(r.yMin() + cut);
                uv.SetYMin(uv.yMin() + uvCut);
            } else {
                r.SetYMax(r.yMax() - cut);
                uv.SetYMax(uv.yMax() - uvCut);
            }
            AddQuad(vh, r, uv, c);
            break;
        }
        default:
            GenerateRadial(vh, r, uv);
            break;
    }
}

// A fan from the sweep's centre through the boundary points of the swept sector. The work happens in
// "angular" coordinates where each quarter of the swept area is a unit square around the centre.
void Image::GenerateRadial(VertexHelper& vh, Rect r, Rect uv) const {
    Vector2 center, scale{1.0f, 1.0f};
    float start = 0.0f;  // degrees, counter-clockwise from +x
    float span = 90.0f;
    // Keeps the index within the four-entry tables below, whatever origin was set.
    const int origin = Mathf::Clamp(fillOrigin_, 0, 3);
    if (fillMethod_ == FillMethod::Radial90) {
        static const Vector2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        static const float diagonals[4] = {45.0f, -45.0f, -135.0f, 135.0f};
        center = corners[origin];
        // The diagonal points from the corner into the rectangle, and the sweep starts half a span
        // to one side of it. For origin 0 that is 90 degrees going clockwise down to 0, or 0 going
        // up to 90.
        start = diagonals[origin] + (fillClockwise_ ? 45.0f : -45.0f);
    } else if (fillMethod_ == FillMethod::Radial180) {
        static const Vector2 edges[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
        static const float normals[4] = {90.0f, 0.0f, -90.0f, 180.0f};
        center = edges[origin];
        // The side that the centre divides is doubled, so each half becomes a unit square.
        scale = (origin % 2 == 0) ? Vector2{2.0f, 1.0f} : Vector2{1.0f, 2.0f};
        start = normals[origin] + (fillClockwise_ ? 90.0f : -90.0f);
        span = 180.0f;
    } else {
        static const float edges[4] = {-90.0f, 0.0f, 90.0f, 180.0f};
        center = {0.5f, 0.5f};
        scale = {2.0f, 2.0f};
        start = edges[origin];
        span = 360.0f;
    }
    // The rectangle's bounds as seen from the centre: a centre of (0.5, 0) with scale (2, 1) gives
    // a box from (-1, 0) to (1, 1).
    const Vector2 boxMin = Vector2::Scale(Vector2::Min(-center, Vector2::one() - center), scale);
    const Vector2 boxMax = Vector2::Scale(Vector2::Max(-center, Vector2::one() - center), scale);
    const float sweep = span * fillAmount_;

    std::vector<std::pair<float, Vector2>> boundary;  // (position along the sweep, angular point)
    boundary.push_back({0.0f, BoxExit(start, boxMin, boxMax)});
    const Vector2 boxCorners[4] = {boxMin, {boxMin.x, boxMax.y}, boxMax, {boxMax.x, boxMin.y}};
    for (const Vector2& corner : boxCorners) {
        // For Radial90 the centre is itself a corner of the box, and a zero vector has no angle.
        if (corner.sqrMagnitude() < 1e-12f) continue;
        const float angle = std::atan2(corner.y, corner.x) * Mathf::Rad2Deg;
        // Distance travelled in the direction of the sweep: clockwise from 90, the corner at 45
        // degrees lies 45 along, so a 90 degree span includes it once the fill passes one half.
        const float along = Wrap360(fillClockwise_ ? start - angle : angle - start);
        // Corners at either end are left out, since the end points are added on their own and
        // would make slivers with them.
        if (along > 1e-3f && along < sweep - 1e-3f) boundary.push_back({along, corner});
    }
    // The start point stays first and only the corners are sorted; the end point is appended
    // afterwards, which keeps the outline in sweep order.
    std::sort(boundary.begin() + 1, boundary.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // On a full 360 degree sweep this falls on the start point again and closes the fan.
    boundary.push_back({sweep, BoxExit(fillClockwise_ ? start - sweep : start + sweep, boxMin, boxMax)});

    const Color32 c(color());
    auto emit = [&](Vector2 angular) {
        // Dividing by the scale returns to fractions of the rectangle, and the same fraction
        // places both the vertex and its UV, so the picture does not shift as the fill changes.
        const Vector2 p = center + angular / scale;
        vh.AddVert({r.x + p.x * r.width, r.y + p.y * r.height, 0.0f}, c,
                   {uv.x + p.x * uv.width, uv.y + p.y * uv.height});
    };
    const int first = vh.currentVertCount();
    emit(Vector2::zero());
    for (const auto& b : boundary) emit(b.second);
    const int count = vh.currentVertCount() - first;
    // The first vertex is the centre, and each triangle joins it to two neighbouring boundary
    // points: 5 vertices give 3 triangles.
    for (int i = 1; i + 1 < count; ++i) vh.AddTriangle(first, first + i, first + i + 1);
}

}  // namespace Engine
