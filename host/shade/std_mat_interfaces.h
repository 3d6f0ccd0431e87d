#pragma once
// The host's built-in materials and maps as plug-ins reach them: abstract classes whose
// members the host's own classes implement (the standard material, the multi/sub-object
// material and the reflect/refract map), and the functions that make a new one.

#include "host/base/geom.h"
#include "host/base/max_types.h"
#include "host/base/win_types.h"
#include "host/shade/mtl.h"
#include "host/shade/texmap.h"

// The standard material's settable values. Map numbers are its sub-map slots.
class StdMat : public Mtl {
public:
    virtual void SetTwoSided(BOOL onoff) = 0;
    virtual void SetAmbient(Color c, TimeValue t) = 0;
    virtual void SetDiffuse(Color c, TimeValue t) = 0;
    virtual void SetSpecular(Color c, TimeValue t) = 0;
    virtual void SetShininess(float v, TimeValue t) = 0;
    virtual void SetShinStr(float v, TimeValue t) = 0;
    virtual void SetSelfIllum(float v, TimeValue t) = 0;
    virtual void SetOpacity(float v, TimeValue t) = 0;
    virtual void LockAmbDiffTex(BOOL onOff) = 0;
    virtual void EnableMap(int id, BOOL onoff) = 0;
    virtual BOOL MapEnabled(int id) = 0;
    virtual void SetTexmapAmt(int id, float amt, TimeValue t) = 0;
    virtual float GetTexmapAmt(int id, TimeValue t) = 0;
    virtual BOOL GetTwoSided() = 0;
};

// The multi/sub-object material's list of sub-materials.
class MultiMtl : public Mtl {
public:
    virtual void SetNumSubMtls(int n) = 0;
    virtual void GetSubMtlName(int mtlid, MSTR& s) = 0;
    virtual void SetSubMtlAndName(int mtlid, Mtl* m, MSTR& subMtlName) = 0;
    virtual void AddMtl(ReferenceTarget* rt, int mtlid, MCHAR* name) = 0;
    virtual void RemoveMtl(int mtlid) = 0;
};

// The automatic reflect/refract map's settings.
class StdCubic : public Texmap {
public:
    virtual void SetSize(int n, TimeValue t) = 0;
    virtual void SetDoNth(BOOL onoff) = 0;
    virtual void SetNth(int n) = 0;
    virtual void SetApplyBlur(BOOL onoff) = 0;
    virtual void SetBlur(float b, TimeValue t) = 0;
    virtual void SetBlurOffset(float b, TimeValue t) = 0;
    virtual void UseHighDynamicRange(BOOL onoff) = 0;
    virtual int GetSize(TimeValue t) = 0;
    virtual BOOL GetDoNth() = 0;
    virtual int GetNth() = 0;
    virtual BOOL GetApplyBlur() = 0;
    virtual float GetBlur(TimeValue t) = 0;
    virtual float GetBlurOffset(TimeValue t) = 0;
};

// New built-ins with the host's defaults, no name and no dependents; each belongs to
// whoever references it.
StdMat* NewDefaultStdMat();
MultiMtl* NewDefaultMultiMtl();
StdCubic* NewDefaultStdCubic();
