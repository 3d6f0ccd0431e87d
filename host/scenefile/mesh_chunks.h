#pragma once
// Triangle and polygon meshes as the scene file holds them: vertices, faces, selections,
// map channels, per-vertex data and specified normals, so that a loaded mesh renders and
// feeds modifiers exactly as the saved one did.

#include "host/base/max_types.h"
#include "host/ref/ref_types.h"

class ISave;
class ILoad;
class Mesh;
class MNMesh;

namespace host {

IOResult SaveMesh(const Mesh& mesh, ISave* isave);
// Reads what SaveMesh wrote into `mesh` only when all of it is sound: every count is
// checked against the data before it sizes anything, every index against its list.
IOResult LoadMesh(Mesh& mesh, ILoad* iload);

IOResult SavePolyMesh(const MNMesh& mesh, ISave* isave);
// The edges are rebuilt from the faces; as LoadMesh otherwise.
IOResult LoadPolyMesh(MNMesh& mesh, ILoad* iload);

}  // namespace host
