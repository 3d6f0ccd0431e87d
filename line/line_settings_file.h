#pragma once
// Line settings files (".ln4"): one line set with the brushes and brush details it reaches
// through its references, in ini syntax. Reductions and every other referenced object stay
// out of the file.
//
//   [Params]            NumInstance = instance count
//   [Instance<i>]       SClass_ID, Class_ID ("a b"), SubInstance<k> = instance held in
//                       reference k, Name (brushes and brush details)
//   [Instance<i> PB<j>] parameter block j in the parameter encoding; the line set's own
//                       "name" travels here too, in block 0
//   [Instance<i> CC<c>] the first curve of the instance's c-th curve-control reference
//
// Instance 0 is the line set, the others follow depth first in the order the references
// first reach them, so a brush shared by several slots is written once.
//
// A file comes from anyone, so loading trusts none of it: instance 0 must be a line set,
// every other instance a brush or a brush detail, and a "SubInstance" is taken only into a
// brush slot of the line set (the main and specific brushes of both halves) or into a
// brush's detail slot, and only with an instance of the matching class. Only instances
// reached so are made; anything else is left out as a class that cannot be made is. Loaded
// numbers are kept inside their parameters' ranges.

class Lnt4Lineset;

// Writes the line set's file. A file that cannot be written is left as it was and the user
// is told once, so a line set the user meant to keep is not lost silently. Answers whether
// the file was written (false also for a null line set or an empty path).
bool SaveLineSettingsFile(Lnt4Lineset* lineset, const wchar_t* path);

// Reads the file into the line set: its blocks, and new brushes and details for the
// references the file names. References the file names nothing for keep their targets (so
// the line set keeps its reductions). A file that cannot be read, or that does not hold a
// line set, changes nothing. The changes are undoable when the caller holds.
void LoadLineSettingsFile(Lnt4Lineset* lineset, const wchar_t* path);
