// Command and control ids of the recognition window (menu 171, form 170).
#pragma once

enum : unsigned {
    ID_RECOG_OPEN_TEST = 1043,  // "打开(&O)..." and the form's "打开图像"
    IDC_RECOG_PICTURE = 1044,
    ID_RECOG_RECOGNIZE = 32924,  // "识别人脸" and the form's "识别"
    ID_RECOG_TRAIN = 32931,
    ID_RECOG_PARASET = 32932,
};

