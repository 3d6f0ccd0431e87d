#include "host/scenefile/builtin_classes.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/ref/indirect_ref_targ_container.h"
#include "host/scene/camera_object.h"
#include "host/scene/derived_object.h"
#include "host/scene/light_object.h"
#include "host/scene/poly_object.h"
#include "host/scene/simple_camera.h"
#include "host/scene/simple_object.h"
#include "host/scene/tri_object.h"
#include "host/scene/xref_object.h"
#include "host/scenefile/chunk_io.h"
#include "host/scenefile/mesh_chunks.h"
#include "host/shade/checker_map.h"
#include "host/shade/constant_color_map.h"
#include "host/shade/curve_ctl.h"
#include "host/shade/double_sided_mtl.h"
#include "host/shade/multi_mtl.h"
#include "host/shade/std_cubic.h"
#include "host/shade/std_mtl.h"
#include "host/shade/uv_gen.h"

namespace {

// Counts in a file are checked against this before they size a table: a scene that needs
// more is beyond what the stand-in renders.
constexpr std::int32_t MaxStoredCount = 1 << 26;

bool ReadCount(ILoad* iload, std::int32_t& n, std::int32_t limit = MaxStoredCount) {
    return ReadValue(iload, n) == IO_OK && n >= 0 && n <= limit;
}

IOResult SaveTri(ReferenceTarget* object, ISave* isave) {
    return host::SaveMesh(static_cast<TriObject*>(object)->mesh, isave);
}

IOResult LoadTri(ReferenceTarget* object, ILoad* iload) {
    return host::LoadMesh(static_cast<TriObject*>(object)->mesh, iload);
}

// A primitive holds the mesh it was built as; the file keeps that mesh.
IOResult SavePrimitive(ReferenceTarget* object, ISave* isave) {
    return host::SaveMesh(static_cast<SimpleObject*>(object)->mesh, isave);
}

IOResult LoadPrimitive(ReferenceTarget* object, ILoad* iload) {
    return host::LoadMesh(static_cast<SimpleObject*>(object)->mesh, iload);
}

IOResult SavePoly(ReferenceTarget* object, ISave* isave) {
    return host::SavePolyMesh(static_cast<PolyObject*>(object)->mm, isave);
}

IOResult LoadPoly(ReferenceTarget* object, ILoad* iload) {
    return host::LoadPolyMesh(static_cast<PolyObject*>(object)->mm, iload);
}

// Host classes that write and read their own chunks.
IOResult SaveOwn(ReferenceTarget* object, ISave* isave) {
    return object->Save(isave);
}
IOResult LoadOwn(ReferenceTarget* object, ILoad* iload) {
    return object->Load(iload);
}

// The slot count comes first, as for a multi-material.
IOResult SaveIndirectContainer(ReferenceTarget* object, ISave* isave) {
    return WriteValue(isave, static_cast<std::int32_t>(
                                 static_cast<IIndirectRefTargContainer*>(object)->GetNumItems()));
}

IOResult LoadIndirectContainer(ReferenceTarget* object, ILoad* iload) {
    std::int32_t n = 0;
    if (!ReadCount(iload, n, 1 << 20)) return IO_ERROR;
    if (n > 0) static_cast<IIndirectRefTargContainer*>(object)->SetItem(n - 1, nullptr);
    return IO_OK;
}

IOResult SaveCamera(ReferenceTarget* object, ISave* isave) {
    auto* camera = static_cast<host::SimpleCamera*>(object);
    const std::int32_t ortho = camera->IsOrtho() ? 1 : 0;
    return WriteValue(isave, camera->GetFOV()) == IO_OK &&
                   WriteValue(isave, camera->GetTDist()) == IO_OK &&
                   WriteValue(isave, ortho) == IO_OK
               ? IO_OK
               : IO_ERROR;
}

IOResult LoadCamera(ReferenceTarget* object, ILoad* iload) {
    auto* camera = static_cast<host::SimpleCamera*>(object);
    float fov = 0.0f;
    float tdist = 0.0f;
    std::int32_t ortho = 0;
    if (ReadValue(iload, fov) != IO_OK || ReadValue(iload, tdist) != IO_OK ||
        ReadValue(iload, ortho) != IO_OK || !camera->SetFOV(fov) || !camera->SetTDist(tdist))
        return IO_ERROR;
    camera->SetOrtho(ortho != 0);
    return IO_OK;
}

IOResult SaveLight(ReferenceTarget* object, ISave* isave) {
    auto* light = static_cast<LightObject*>(object);
    const std::int32_t flags = (light->GetUseLight() ? 1 : 0) | (light->GetShadow() ? 2 : 0);
    return WriteValue(isave, light->GetRGBColor(0)) == IO_OK &&
                   WriteValue(isave, light->GetIntensity(0)) == IO_OK &&
                   WriteValue(isave, flags) == IO_OK
               ? IO_OK
               : IO_ERROR;
}

IOResult LoadLight(ReferenceTarget* object, ILoad* iload) {
    auto* light = static_cast<LightObject*>(object);
    Point3 color;
    float intensity = 0.0f;
    std::int32_t flags = 0;
    if (ReadValue(iload, color) != IO_OK || ReadValue(iload, intensity) != IO_OK ||
        ReadValue(iload, flags) != IO_OK)
        return IO_ERROR;
    light->SetRGBColor(color);
    light->SetIntensity(intensity);
    light->SetUseLight((flags & 1) != 0);
    light->SetShadow((flags & 2) != 0);
    return IO_OK;
}

// A host material's values are one block of plain numbers beside its host part.
struct StdMatValues {
    Color diffuse;
    Color specular;
    float shininess;
    float shinStr;
};

IOResult SaveStdMat(ReferenceTarget* object, ISave* isave) {
    auto* m = static_cast<host::StandardMtl*>(object);
    const StdMatValues v{m->GetDiffuse(), m->GetSpecular(), m->GetShininess(), m->GetShinStr()};
    return m->SaveHostPartAndValues(isave, &v, sizeof v);
}

IOResult LoadStdMat(ReferenceTarget* object, ILoad* iload) {
    auto* m = static_cast<host::StandardMtl*>(object);
    StdMatValues v{};
    if (m->LoadHostPartAndValues(iload, &v, sizeof v) != IO_OK) return IO_ERROR;
    m->SetDiffuse(v.diffuse, 0);
    m->SetSpecular(v.specular, 0);
    m->SetShininess(v.shininess, 0);
    m->SetShinStr(v.shinStr, 0);
    return IO_OK;
}

// The slot count: the references that follow need their slots.
IOResult SaveMulti(ReferenceTarget* object, ISave* isave) {
    auto* m = static_cast<MultiMtl*>(object);
    const auto count = static_cast<std::int32_t>(m->NumSubMtls());
    return m->SaveHostPartAndValues(isave, &count, sizeof count);
}

IOResult LoadMulti(ReferenceTarget* object, ILoad* iload) {
    auto* m = static_cast<MultiMtl*>(object);
    std::int32_t count = 0;
    if (m->LoadHostPartAndValues(iload, &count, sizeof count) != IO_OK || count < 0 ||
        count > 65536)
        return IO_ERROR;
    m->SetNumSubMtls(count);
    return IO_OK;
}

struct CheckerValues {
    AColor colors[2];
    float soften;
};

IOResult SaveChecker(ReferenceTarget* object, ISave* isave) {
    auto* m = static_cast<host::CheckerMap*>(object);
    const CheckerValues v{{m->GetColor(0), m->GetColor(1)}, m->GetSoften()};
    return m->SaveHostPartAndValues(isave, &v, sizeof v);
}

IOResult LoadChecker(ReferenceTarget* object, ILoad* iload) {
    auto* m = static_cast<host::CheckerMap*>(object);
    CheckerValues v{};
    if (m->LoadHostPartAndValues(iload, &v, sizeof v) != IO_OK) return IO_ERROR;
    m->SetColor(0, v.colors[0]);
    m->SetColor(1, v.colors[1]);
    m->SetSoften(v.soften);
    return IO_OK;
}

IOResult SaveConstantColor(ReferenceTarget* object, ISave* isave) {
    auto* m = static_cast<host::ConstantColorMap*>(object);
    const AColor color = m->GetColor();
    return m->SaveHostPartAndValues(isave, &color, sizeof color);
}

IOResult LoadConstantColor(ReferenceTarget* object, ILoad* iload) {
    auto* m = static_cast<host::ConstantColorMap*>(object);
    AColor color;
    if (m->LoadHostPartAndValues(iload, &color, sizeof color) != IO_OK) return IO_ERROR;
    m->SetColor(color);
    return IO_OK;
}

// The two sides are its references.
IOResult SaveDoubleSided(ReferenceTarget* object, ISave* isave) {
    auto* m = static_cast<host::DoubleSidedMtl*>(object);
    const float translucency = m->GetTranslucency();
    return m->SaveHostPartAndValues(isave, &translucency, sizeof translucency);
}

IOResult LoadDoubleSided(ReferenceTarget* object, ILoad* iload) {
    auto* m = static_cast<host::DoubleSidedMtl*>(object);
    float translucency = 0.0f;
    if (m->LoadHostPartAndValues(iload, &translucency, sizeof translucency) != IO_OK)
        return IO_ERROR;
    m->SetTranslucency(translucency);
    return IO_OK;
}

IOResult SaveXRef(ReferenceTarget* object, ISave* isave) {
    const MaxSDK::AssetManagement::AssetUser& file =
        static_cast<host::XRefObject*>(object)->GetActiveFile();
    return WriteStoredText(isave, file.GetFileName().data()) == IO_OK
               ? WriteStoredText(isave, file.GetIdAsString().data())
               : IO_ERROR;
}

IOResult LoadXRef(ReferenceTarget* object, ILoad* iload) {
    XRefFileRecord file;
    if (!ReadStoredText(iload, file.fileName) || !ReadStoredText(iload, file.assetId))
        return IO_ERROR;
    static_cast<host::XRefObject*>(object)->SetFile(file);
    return IO_OK;
}

IOResult SaveContainer(ReferenceTarget* object, ISave* isave) {
    auto* c = static_cast<host::ContainerObject*>(object);
    const MaxSDK::AssetManagement::AssetUser files[] = {c->GetLocalDefinitionFileName(),
                                                        c->GetSourceDefinitionFileName()};
    for (const MaxSDK::AssetManagement::AssetUser& f : files)
        if (WriteStoredText(isave, f.GetFileName().data()) != IO_OK ||
            WriteStoredText(isave, f.GetIdAsString().data()) != IO_OK)
            return IO_ERROR;
    return IO_OK;
}

IOResult LoadContainer(ReferenceTarget* object, ILoad* iload) {
    XRefFileRecord files[2];
    for (XRefFileRecord& f : files)
        if (!ReadStoredText(iload, f.fileName) || !ReadStoredText(iload, f.assetId))
            return IO_ERROR;
    static_cast<host::ContainerObject*>(object)->SetDefinitionFiles(files[0], files[1]);
    return IO_OK;
}

IOResult SaveCurveControl(ReferenceTarget* object, ISave* isave) {
    auto* c = static_cast<host::CurveControl*>(object);
    const std::int32_t active = c->IsActive() ? 1 : 0;
    if (WriteValue(isave, static_cast<std::uint32_t>(c->GetCCFlags())) != IO_OK ||
        WriteValue(isave, c->GetXRange()) != IO_OK || WriteValue(isave, c->GetYRange()) != IO_OK ||
        WriteValue(isave, active) != IO_OK ||
        WriteValue(isave, static_cast<std::int32_t>(c->GetNumCurves())) != IO_OK)
        return IO_ERROR;
    for (int n = 0; n < c->GetNumCurves(); ++n) {
        host::Curve* curve = host::AsCurve(c->GetControlCurve(n));
        const auto size = static_cast<std::int32_t>(curve->GetLookupTableSize());
        const auto count = static_cast<std::int32_t>(curve->Points().size());
        if (WriteValue(isave, size) != IO_OK || WriteValue(isave, count) != IO_OK) return IO_ERROR;
        for (const CurvePoint& p : curve->Points())
            if (WriteValue(isave, p.p) != IO_OK || WriteValue(isave, p.in) != IO_OK ||
                WriteValue(isave, p.out) != IO_OK ||
                WriteValue(isave, static_cast<std::int32_t>(p.flags)) != IO_OK)
                return IO_ERROR;
    }
    return IO_OK;
}

IOResult LoadCurveControl(ReferenceTarget* object, ILoad* iload) {
    auto* c = static_cast<host::CurveControl*>(object);
    std::uint32_t flags = 0;
    Point2 xRange;
    Point2 yRange;
    std::int32_t active = 0;
    std::int32_t curves = 0;
    if (ReadValue(iload, flags) != IO_OK || ReadValue(iload, xRange) != IO_OK ||
        ReadValue(iload, yRange) != IO_OK || ReadValue(iload, active) != IO_OK ||
        !ReadCount(iload, curves, 64))
        return IO_ERROR;
    c->SetCCFlags(flags);
    c->SetXRange(xRange.x, xRange.y, FALSE);
    c->SetYRange(yRange.x, yRange.y);
    c->SetActive(active != 0);
    c->SetNumCurves(curves);
    for (int n = 0; n < curves; ++n) {
        std::int32_t size = 0;
        std::int32_t count = 0;
        // A point takes 28 bytes: the count must fit the data.
        if (ReadValue(iload, size) != IO_OK || size < 2 || size > 1 << 20 ||
            !ReadFittingCount(iload, count, 28))
            return IO_ERROR;
        std::vector<CurvePoint> points(static_cast<std::size_t>(count));
        for (CurvePoint& p : points) {
            std::int32_t pointFlags = 0;
            if (ReadValue(iload, p.p) != IO_OK || ReadValue(iload, p.in) != IO_OK ||
                ReadValue(iload, p.out) != IO_OK || ReadValue(iload, pointFlags) != IO_OK)
                return IO_ERROR;
            p.flags = pointFlags;
        }
        host::Curve* curve = host::AsCurve(c->GetControlCurve(n));
        curve->SetLookupTableSize(size);
        curve->SetPoints(std::move(points), false);
    }
    return IO_OK;
}

template <class T>
ReferenceTarget* Make() {
    return new T();  // the reference the loader makes to it owns it
}

ReferenceTarget* MakeStdUVGen() {
    return GetNewDefaultUVGen();  // owned as above
}

ReferenceTarget* MakeIndirectContainer() {
    return host::NewIndirectRefTargContainer();  // owned as above
}
ReferenceTarget* MakePoly() {
    return CreateEditablePolyObject();
}
ReferenceTarget* MakeTri() {
    return CreateNewTriObject();
}
ReferenceTarget* MakeOmni() {
    return new LightObject(LightKind::Omni);  // owned as above
}
ReferenceTarget* MakeDirectional() {
    return new LightObject(LightKind::Directional);  // owned as above
}

const host::BuiltinSceneClass builtinClasses[] = {
    {GEOMOBJECT_CLASS_ID, triObjectClassID, MakeTri, SaveTri, LoadTri},
    {GEOMOBJECT_CLASS_ID, SIMPLE_PRIMITIVE_CLASS_ID, Make<SimpleObject>, SavePrimitive,
     LoadPrimitive},
    {GEOMOBJECT_CLASS_ID, polyObjectClassID, MakePoly, SavePoly, LoadPoly},
    {GEN_DERIVOB_CLASS_ID, derivObjClassID, Make<host::DerivedObject>, SaveOwn, LoadOwn},
    {REF_TARGET_CLASS_ID, INDIRECT_REFTARG_CONTAINER_CLASS_ID, MakeIndirectContainer,
     SaveIndirectContainer, LoadIndirectContainer},
    {TEXMAP_CLASS_ID, ACUBIC_CLASS_ID, Make<host::ReflectRefractMap>, SaveOwn, LoadOwn},
    {TEXMAP_CLASS_ID, CHECKER_CLASS_ID, Make<host::CheckerMap>, SaveChecker, LoadChecker},
    {TEXMAP_CLASS_ID, CONSTANT_COLOR_MAP_CLASS_ID, Make<host::ConstantColorMap>, SaveConstantColor,
     LoadConstantColor},
    {MATERIAL_CLASS_ID, DOUBLESIDED_CLASS_ID, Make<host::DoubleSidedMtl>, SaveDoubleSided,
     LoadDoubleSided},
    {UVGEN_CLASS_ID, STDUV_CLASS_ID, MakeStdUVGen, SaveOwn, LoadOwn},
    {CAMERA_CLASS_ID, SIMPLE_CAM_CLASS_ID, Make<host::SimpleCamera>, SaveCamera, LoadCamera},
    {LIGHT_CLASS_ID, OMNI_LIGHT_CLASS_ID, MakeOmni, SaveLight, LoadLight},
    {LIGHT_CLASS_ID, DIR_LIGHT_CLASS_ID, MakeDirectional, SaveLight, LoadLight},
    {MATERIAL_CLASS_ID, DMTL_CLASS_ID, Make<host::StandardMtl>, SaveStdMat, LoadStdMat},
    {MATERIAL_CLASS_ID, MULTI_CLASS_ID, Make<host::MultiSubMtl>, SaveMulti, LoadMulti},
    {XREF_OBJECT_CLASS_ID, XREFOBJ_CLASS_ID, Make<host::XRefObject>, SaveXRef, LoadXRef},
    {HELPER_CLASS_ID, CONTAINER_CLASS_ID, Make<host::ContainerObject>, SaveContainer,
     LoadContainer},
    {REF_MAKER_CLASS_ID, CurveControlClassID, Make<host::CurveControl>, SaveCurveControl,
     LoadCurveControl, true},
};

}  // namespace

namespace host {

const BuiltinSceneClass* FindBuiltinSceneClass(SClass_ID superClassId, const Class_ID& classId) {
    for (const BuiltinSceneClass& c : builtinClasses)
        if (c.superClassId == superClassId && c.classId == classId) return &c;
    return nullptr;
}

}  // namespace host
