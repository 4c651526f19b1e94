// Control and command ids of the face database window.
#pragma once

enum : unsigned {
    // record form (template 131)
    IDC_FACEDB_NAME = 1008,
    IDC_FACEDB_NOTE = 1010,
    IDC_FACEDB_ADD = 1036,
    IDC_FACEDB_UNDO = 1037,
    IDC_FACEDB_DELETE = 1038,
    IDC_FACEDB_MODIFY = 1039,
    IDC_FACEDB_APPLY = 1040,
    IDC_FACEDB_GROUP = 1041,
    // person tree menu (145)
    ID_FACEDB_ADDPERSON = 32774,
    ID_FACEDB_DELETEPERSON = 32775,
    ID_FACEDB_MODIFYPERSON = 32777,
    ID_FACEDB_RENAMEPERSON = 32778,
    // picture grid menu (170)
    ID_FACEDB_ADDPICTURE = 32926,
    ID_FACEDB_DELETEPICTURE = 32927,
};

// Record form modes.
enum : int { FACEDB_BROWSE = 0, FACEDB_ADD = 1, FACEDB_MODIFY = 2 };
