#pragma once
// The class list the host enumerates through LibClassDesc: 24 descriptors in a fixed order.
// The module entry needs only these; they are defined in assembly/, above every class,
// so that the frame includes nothing of the classes built on it.

class ClassDesc;

// Fills the class list, binds every parameter-block descriptor and the two
// function-published interfaces to their class descriptors, loads the defaults files and
// maps every rollout's dialog and title ids to the user-interface language. Runs once
// per process; always answers 1.
int InitClassList();

int ClassListCount();
// Null for an index outside the list.
ClassDesc* ClassListEntry(int i);
