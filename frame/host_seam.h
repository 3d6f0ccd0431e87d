#pragma once
// The plug-in's one seam to its host: the few facilities that the host offers through no
// single call of the SDK or Win32 of the same use. The plug-in reaches them only through
// the names below (namespace Lnt4HostSeam), declared by <lnt4_host_seam.h>, which the
// stand-in host provides and answers itself; this is the one file of the plug-in that
// includes it (IncludeEdges). What a build for the real host puts behind that header in
// their place:
//
// - RenderEffectsParams (the render effects dialog, for a rollout made without one): the
//   IRendParams the host hands to CreateParamDialog, which the real host always gives.
// - AdviseLargePages (large pages for the engine's big lists): VirtualAlloc with
//   MEM_LARGE_PAGES where the account holds the lock-pages privilege, else nothing.
// - TargetKeepAlive (a target kept from deletion while an undo record or an edit may
//   bring it back, without becoming a dependent): the host's undo system, which keeps
//   the targets its records name, and a SingleRefMaker outside an undoable edit.

#include <lnt4_host_seam.h>
