#pragma once
// The line effect's one progress figure: detection, connection and drawing each report
// their own progress from 0 to 1, and the figure places it in that pass's share of the
// whole, so it runs once from 0 to 1 over the three passes.

enum class LinePass : int { Detection = 0, Connection = 1, Drawing = 2 };

// The whole effect's progress, 0 to 1, when `pass` has done `passProgress` (0 to 1; values
// outside are taken as the nearer end, NaN as 0).
float OverallLineProgress(LinePass pass, float passProgress);
