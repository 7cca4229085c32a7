#pragma once

// A door between two orthogonally adjacent cells of a layout. Both keys of
// the door in a pack's door map share one record, so reorienting it once
// reorients it for either side.
struct LevelDataDoorInfo {
    int ix1 = 0;
    int iy1 = 0;
    int ix2 = 0;
    int iy2 = 0;
    // Records flagged true are skipped by the layout writer and the door check.
    bool booltype = false;
};
