#include "lintra-host/param_dump.h"

#include <charconv>
#include <cstdio>
#include <string>

#include "host/base/strings.h"
#include "host/pb2/function_publishing.h"
#include "host/pb2/param_block_desc2.h"
#include "host/pb2/param_range.h"
#include "host/plugin/class_desc.h"
#include "host/ref/reference_target.h"
#include "host/scenefile/chunk_io.h"

namespace lintrahost {

namespace {

std::string HexText(unsigned long v, int digits) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%0*lX", digits, v);
    return text;
}

std::string Utf8(const wchar_t* s) {
    return s ? host::ToUtf8(s) : std::string();
}

std::string QuotedName(const wchar_t* s) {
    return s ? "\"" + host::ToUtf8(s) + "\"" : std::string("(none)");
}

// The shortest text that reads back as the same float, so 0.1f prints as 0.1 and the
// dump does not change with the C library's rounding of longer forms.
std::string NumberText(float v) {
    char text[32];
    auto [end, problem] = std::to_chars(text, text + sizeof text, v);
    return problem == std::errc() ? std::string(text, end) : std::string("?");
}

std::string BaseTypeName(int type) {
    switch (BaseType(type)) {
        case TYPE_FLOAT:
            return "float";
        case TYPE_INT:
            return "int";
        case TYPE_RGBA:
            return "rgb";
        case TYPE_POINT3:
            return "point3";
        case TYPE_BOOL:
            return "bool";
        case TYPE_ANGLE:
            return "angle";
        case TYPE_PCNT_FRAC:
            return "percent";
        case TYPE_WORLD:
            return "world";
        case TYPE_STRING:
            return "string";
        case TYPE_FILENAME:
            return "filename";
        case TYPE_INODE:
            return "node";
        case TYPE_MTL:
            return "material";
        case TYPE_TEXMAP:
            return "texmap";
        case TYPE_BITMAP:
            return "bitmap";
        case TYPE_REFTARG:
            return "reftarg";
        case TYPE_VOID:
            return "void";
        default:
            return "type " + std::to_string(type);
    }
}

std::string TypeName(const ParamDef& p) {
    if (!IsTabType(p.type)) return BaseTypeName(p.type);
    return BaseTypeName(p.type) + " table of " + std::to_string(p.tab_size);
}

std::string DefaultText(const ParamDef& p) {
    const PB2Value& v = p.def;
    if (IsIntType(p.type)) return std::to_string(v.i);
    if (IsFloatType(p.type)) return NumberText(v.f);
    if (IsPoint3Type(p.type))
        return "(" + NumberText(v.p.x) + ", " + NumberText(v.p.y) + ", " + NumberText(v.p.z) + ")";
    if (IsStringType(p.type)) return "\"" + host::ToUtf8(v.s) + "\"";
    if (BaseType(p.type) == TYPE_BITMAP) return v.bm ? "set" : "none";
    return v.r ? "set" : "none";
}

std::string RangeText(const ParamDef& p) {
    const std::optional<host::StoredRange> r = host::DeclaredRange(p);
    if (!r) return "none";
    return NumberText(static_cast<float>(r->low)) + " to " +
           NumberText(static_cast<float>(r->high));
}

void DescribeBlock(const ParamBlockDesc2& block, std::string& out) {
    out += "  block " + std::to_string(block.ID) + "  " + QuotedName(block.int_name) + "  flags " +
           HexText(static_cast<unsigned long>(block.flags), 4) + "  reference " +
           std::to_string(block.ref_no) + "\n";
    for (int i = 0; const ParamDef* p = block.GetParamDefByIndex(i); ++i) {
        out += "    param " + std::to_string(p->ID) + "  " + QuotedName(p->int_name) + "  " +
               TypeName(*p) + "  default " + DefaultText(*p) + "  range " + RangeText(*p) +
               "  flags " + HexText(static_cast<unsigned long>(p->flags), 4);
        if ((p->flags & P_OWNERS_REF) != 0)
            out += "  owner's reference " + std::to_string(p->ref_no) + " sub " +
                   std::to_string(p->sub_no);
        out += "\n";
    }
}

void DescribeInterface(FPInterfaceDesc& desc, std::string& out) {
    Interface_ID id = desc.ID;
    out += "  interface (" + HexText(id.PartA(), 8) + ", " + HexText(id.PartB(), 8) + ")  " +
           QuotedName(desc.internal_name.c_str()) + "  flags " + HexText(desc.flags, 4) + "\n";
    for (int i = 0; i < desc.functions.Count(); ++i) {
        const FPFunctionDef* f = desc.functions[i];
        out += "    function " + std::to_string(f->ID) + "  " +
               QuotedName(f->internal_name.c_str()) + "  returns " + BaseTypeName(f->result_type) +
               "  (";
        for (int k = 0; k < f->params.Count(); ++k)
            out += (k == 0 ? "" : ", ") + BaseTypeName(f->params[k]->type);
        out += ")\n";
    }
}

}  // namespace

// The chunk ids a new object of the class writes with a scene, at the top of its data; no
// line for a class that writes none.
void DescribeChunks(ClassDesc* cd, std::string& out) {
    host::ChunkSave save;
    if (cd->SuperClassID() == REF_MAKER_CLASS_ID) {
        // A maker that no one can reference: it is deleted as it was made.
        auto* maker = static_cast<ReferenceMaker*>(cd->Create(FALSE));
        if (!maker) return;
        maker->Save(&save);
        maker->DeleteThis();
    } else {
        auto* object = static_cast<ReferenceTarget*>(cd->Create(FALSE));
        if (!object) return;
        host::TargetKeepAlive keep(object);  // deletes it at the end: nothing else holds it
        object->Save(&save);
    }
    host::ChunkLoad load(save.Bytes());
    std::string ids;
    while (load.OpenChunk() == IO_OK) {
        ids += " " + HexText(load.CurChunkID(), 4);
        load.CloseChunk();
    }
    if (!ids.empty()) out += "  chunks" + ids + "\n";
}

std::string DescribeClassParams(ClassDesc* cd, bool listed) {
    Class_ID id = cd->ClassID();
    std::string out = "class " + (cd->InternalName() ? Utf8(cd->InternalName()) : "(none)") +
                      "  (" + HexText(id.PartA(), 8) + ", " + HexText(id.PartB(), 8) +
                      ")  superclass " + HexText(cd->SuperClassID(), 8) +
                      (listed ? "" : "  not listed") + "\n";
    if (auto* cd2 = dynamic_cast<ClassDesc2*>(cd)) {
        for (int i = 0; i < cd2->NumParamBlockDescs(); ++i)
            DescribeBlock(*cd2->GetParamBlockDesc(i), out);
    }
    for (int i = 0; i < cd->NumInterfaces(); ++i) {
        FPInterface* fpi = cd->GetInterfaceAt(i);
        if (FPInterfaceDesc* desc = fpi ? fpi->GetDesc() : nullptr) DescribeInterface(*desc, out);
    }
    DescribeChunks(cd, out);
    return out;
}

}  // namespace lintrahost
