#include "host/shade/reshading.h"

namespace host {

void ReshadeFragment::AddColorChannel(const Color& c) {
    channels.push_back(Channel{Kind::Color, {c.r, c.g, c.b}, 0});
}

void ReshadeFragment::AddFloatChannel(float f) {
    channels.push_back(Channel{Kind::Float, {f, 0.0f, 0.0f}, 0});
}

void ReshadeFragment::AddIntChannel(int i) {
    channels.push_back(Channel{Kind::Int, {0.0f, 0.0f, 0.0f}, i});
}

void ReshadeFragment::AddUnitVecChannel(Point3 v) {
    channels.push_back(Channel{Kind::UnitVec, {v.x, v.y, v.z}, 0});
}

const ReshadeFragment::Channel* ReshadeFragment::Find(int i, Kind kind) const {
    if (i < 0 || i >= static_cast<int>(channels.size())) return nullptr;
    const Channel& c = channels[static_cast<std::size_t>(i)];
    return c.kind == kind ? &c : nullptr;
}

Color ReshadeFragment::GetColorChannel(int i) {
    const Channel* c = Find(i, Kind::Color);
    return c != nullptr ? Color(c->v[0], c->v[1], c->v[2]) : Color();
}

float ReshadeFragment::GetFloatChannel(int i) {
    const Channel* c = Find(i, Kind::Float);
    return c != nullptr ? c->v[0] : 0.0f;
}

int ReshadeFragment::GetIntChannel(int i) {
    const Channel* c = Find(i, Kind::Int);
    return c != nullptr ? c->i : 0;
}

Point3 ReshadeFragment::GetUnitVecChannel(int i) {
    const Channel* c = Find(i, Kind::UnitVec);
    return c != nullptr ? Point3(c->v[0], c->v[1], c->v[2]) : Point3();
}

}  // namespace host
