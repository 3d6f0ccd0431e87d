#pragma once
// The plug-in's version, as the About box shows it and the vector files record it.

constexpr int Lnt4VersionMajor = 4;
constexpr int Lnt4VersionMinor = 0;
constexpr int Lnt4VersionRevision = 0;
