/*
 * Titles of the fixed name column and of the ten optional fields, indexed by field number.
 */
#include "reports/report_fields.h"

const char kApplicationNameTitle[] = "Application Name";

const char* const CustomFieldNames[kReportFieldCount] = {
    "Uninstall String", "Version",   "Publisher",      "Contact", "Help Telephone",
    "Comments",         "Help Link", "Online Support", "Readme",  "Install Directory",
};
