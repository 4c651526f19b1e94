/*
 * Holds each kind's table, export names and first command id in function-local statics built on
 * first use. Any kind other than Detector gets the recognizer's. FindMissingExport checks the
 * exports in the listed order.
 */
#include "app/registry/modulekind.h"

const ModuleKindInfo& GetModuleKindInfo(ModuleKind kind)
{
    static const ModuleKindInfo detector{
        "detector", "Detector_Version", {"Detector_Init", "Detector_Detect", "Detector_GetFace", "Detector_ParaSet"},
        2000};
    static const ModuleKindInfo recognizer{"recognizer",
                                           "Recognizer_Version",
                                           {"Recognizer_Init", "Recognizer_Recognize", "Recognizer_SetSample",
                                            "Recognizer_ParaSet", "Recognizer_Train"},
                                           3000};
    return kind == ModuleKind::Detector ? detector : recognizer;
}
