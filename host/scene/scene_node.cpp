#include "host/scene/scene_node.h"

#include <algorithm>
#include <atomic>

#include "host/scene/derived_object.h"
#include "host/scene/mtl.h"
#include "host/scene/scene.h"
#include "host/scenefile/xref_scene.h"

namespace {

std::atomic<std::uint64_t> worldEvaluations{0};

}  // namespace

namespace host {

std::uint64_t WorldTransformEvaluations() {
    return worldEvaluations.load(std::memory_order_relaxed);
}

SceneNode::~SceneNode() {
    // The scene unlinks nodes before deleting them; this covers a node deleted directly.
    Unlink();
    for (SceneNode* child : children) {
        child->parent = nullptr;
        child->worldKept = false;
    }
}

void SceneNode::Unlink() {
    if (parent == nullptr) return;
    parent->RemoveChild(this);
    parent = nullptr;
    worldKept = false;
}

void SceneNode::RemoveChild(SceneNode* child) {
    if (children.SlotGeneration() != childSlotsGeneration) {
        childSlotsGeneration = children.SlotGeneration();
        for (int i = 0; i < children.Count(); ++i)
            children[i]->slotInParent = children.SlotOf(i);
    }
    const int at = children.IndexOfSlot(child->slotInParent);
    if (at < 0 || children[at] != child) return;
    children.Delete(at, 1);
    child->slotInParent = -1;
}

void SceneNode::SetName(const MCHAR* s) {
    std::wstring text = s != nullptr ? s : L"";
    if (text == name) return;
    name = std::move(text);
    NotifyDependents(FOREVER, PART_ALL, REFMSG_NODE_NAMECHANGE);
}

int SceneNode::IsRootNode() {
    return this == SceneRoot() ? 1 : 0;
}

INode* SceneNode::GetChildNode(int i) {
    return i >= 0 && i < NumberOfChildren() ? children[i] : nullptr;
}

void SceneNode::AttachChild(INode* child, int keepTM) {
    // Every node of the scene is one of the host's.
    auto* node = dynamic_cast<SceneNode*>(child);
    if (node == nullptr || node->IsRootNode()) return;
    for (const SceneNode* a = this; a != nullptr; a = a->parent)
        if (a == node) return;  // would make a loop in the tree
    const bool keepWorld = keepTM != 0 && node->keys.size() <= 1;
    const Matrix3 world = node->GetNodeTM(0);
    if (node->parent != nullptr) node->parent->RemoveChild(node);
    children.Append(1, &node);
    node->slotInParent = children.SlotOf(children.Count() - 1);
    node->parent = this;
    if (keepWorld)
        node->SetNodeTM(0, world);
    else
        node->TransformChanged();
}

void SceneNode::Detach(TimeValue /*t*/, int keepTM) {
    if (!IsRootNode()) SceneRoot()->AttachChild(this, keepTM);
}

Mtl* SceneNode::GetMtl() {
    return dynamic_cast<Mtl*>(mtl);
}

void SceneNode::SetMtl(Mtl* matl) {
    ReplaceReference(0, matl);
}

void SceneNode::SetObjectRef(Object* o) {
    ReplaceReference(1, o);
}

// The node's own hide switch stands for the renderer as for the viewports, so hidden nodes
// evaluate like any other.
const ObjectState& SceneNode::EvalWorldState(TimeValue time, BOOL /*evalHidden*/) {
    ObjectState os;
    if (auto* derived = dynamic_cast<host::DerivedObject*>(object)) {
        os = derived->Eval(time, this);
    } else if (object != nullptr) {
        os = object->Eval(time);
        Interval valid = FOREVER;
        Matrix3 tm = GetObjTMBeforeWSM(time, &valid);
        os.SetTM(&tm, valid);
    }
    std::lock_guard<std::mutex> lock(worldStatesMutex);
    ObjectState& kept = worldStates[std::this_thread::get_id()];
    kept = os;
    return kept;
}

Matrix3 SceneNode::LocalTM(TimeValue t, Interval& valid) const {
    if (keys.empty()) return Matrix3();
    if (keys.size() == 1) return keys.front().local;
    if (t <= keys.front().t) {
        valid &= Interval(TIME_NegInfinity, keys.front().t);
        return keys.front().local;
    }
    if (t >= keys.back().t) {
        valid &= Interval(keys.back().t, TIME_PosInfinity);
        return keys.back().local;
    }
    // Between two keys the transform changes at every tick.
    valid &= Interval(t, t);
    auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                 [](TimeValue v, const TMKey& k) { return v < k.t; });
    const TMKey& b = *next;
    const TMKey& a = *(next - 1);
    float u = static_cast<float>(t - a.t) / static_cast<float>(b.t - a.t);
    Matrix3 m;
    for (int r = 0; r < 4; ++r)
        m.SetRow(r, a.local.GetRow(r) + (b.local.GetRow(r) - a.local.GetRow(r)) * u);
    return m;
}

Matrix3 SceneNode::GetNodeTM(TimeValue t, Interval* valid) {
    if (worldKept) return world;
    worldEvaluations.fetch_add(1, std::memory_order_relaxed);
    Interval v = FOREVER;
    Matrix3 tm = LocalTM(t, v);
    if (parent != nullptr) tm = tm * parent->GetNodeTM(t, &v);
    if (valid != nullptr) *valid &= v;
    return tm;
}

void SceneNode::SetLocalKey(TimeValue t, const Matrix3& local, bool animate) {
    if (!animate) {
        keys.assign(1, TMKey{t, local});
    } else {
        auto it = std::lower_bound(keys.begin(), keys.end(), t,
                                   [](const TMKey& k, TimeValue v) { return k.t < v; });
        if (it != keys.end() && it->t == t)
            it->local = local;
        else
            keys.insert(it, TMKey{t, local});
    }
    TransformChanged();
}

void SceneNode::SetNodeTM(TimeValue t, Matrix3& tm) {
    SetNodeTM(t, static_cast<const Matrix3&>(tm));
}

void SceneNode::SetNodeTM(TimeValue t, const Matrix3& tm) {
    Matrix3 parentTM = parent != nullptr ? parent->GetNodeTM(t) : Matrix3();
    SetLocalKey(t, tm * Inverse(parentTM), keys.size() > 1);
}

void SceneNode::AddNodeTMKey(TimeValue t, const Matrix3& tm) {
    Matrix3 parentTM = parent != nullptr ? parent->GetNodeTM(t) : Matrix3();
    SetLocalKey(t, tm * Inverse(parentTM), true);
}

void SceneNode::SetObjOffsetTM(const Matrix3& offset) {
    objectOffset = offset;
    TransformChanged();
}

bool SceneNode::HasWSModifiers() const {
    auto* derived = dynamic_cast<host::DerivedObject*>(object);
    if (derived == nullptr) return false;
    for (int i = 0; i < derived->NumModifiers(); ++i) {
        Modifier* m = derived->GetModifier(i);
        if (m != nullptr && m->IsEnabled() && m->SuperClassID() == WSM_CLASS_ID) return true;
    }
    return false;
}

Matrix3 SceneNode::GetObjTMBeforeWSM(TimeValue t, Interval* valid) {
    return objectOffset * GetNodeTM(t, valid);
}

Matrix3 SceneNode::GetObjTMAfterWSM(TimeValue t, Interval* valid) {
    if (HasWSModifiers()) return Matrix3();
    return GetObjTMBeforeWSM(t, valid);
}

// Parents before children, without recursion: a deep tree must not take the stack.
void SceneNode::TransformChanged() {
    std::vector<SceneNode*> pending{this};
    while (!pending.empty()) {
        SceneNode* n = pending.back();
        pending.pop_back();
        n->worldKept = false;
        if (n->keys.size() <= 1 && (n->parent == nullptr || n->parent->worldKept)) {
            // GetNodeTM of a static parent answers its kept transform.
            n->world = n->GetNodeTM(0);
            n->worldKept = true;
        }
        if (auto* derived = dynamic_cast<host::DerivedObject*>(n->object))
            derived->InvalidateCache();
        n->NotifyDependents(FOREVER, PART_TM, REFMSG_CHANGE);
        for (int i = n->children.Count() - 1; i >= 0; --i)
            pending.push_back(n->children[i]);
    }
}

BOOL SceneNode::IsOpenGroupMember() {
    return groupMember && parent != nullptr && parent->IsOpenGroupHead() ? TRUE : FALSE;
}

RefTargetHandle SceneNode::GetReference(int i) {
    if (i == 0) return mtl;
    if (i == 1) return object;
    return nullptr;
}

void SceneNode::SetReference(int i, RefTargetHandle rtarg) {
    if (i == 0) mtl = rtarg;
    if (i == 1) object = dynamic_cast<Object*>(rtarg);
}

RefResult SceneNode::NotifyRefChanged(const Interval& /*changeInt*/, RefTargetHandle /*hTarget*/,
                                      PartID& /*partID*/, RefMessage /*message*/,
                                      BOOL /*propagate*/) {
    return REF_SUCCEED;
}

int SceneNode::GetXRefFileCount() {
    const std::vector<XRefSceneRecord>* listed = XRefScenesListedAt(this);
    return listed ? static_cast<int>(listed->size()) : 0;
}

MaxSDK::AssetManagement::AssetUser SceneNode::GetXRefFile(int i) {
    if (i < 0 || i >= GetXRefFileCount()) return {};
    return MaxSDK::AssetManagement::AssetUser((*XRefScenesListedAt(this))[i].file);
}

INode* SceneNode::GetXRefTree(int i) {
    if (i < 0 || i >= GetXRefFileCount()) return nullptr;
    return (*XRefScenesListedAt(this))[i].tree;
}

}  // namespace host
