// Table Plan of the project database (one row per apex, in the order Save wrote them) and what
// the plan window adds to table Othr of older projects.
#pragma once

#include <vector>

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "roaddesign/plan/alignment.h"

namespace plan {

// Every row of the cursor (on Plan, without an index) from its first on.
std::vector<ApexRow> readPlan(dao::Recordset& rs);

// Replaces every row of Plan by `apexes`, in their order, as one transaction: on any failure
// (a text too long for its field, a chainage the unique index refuses ...) the table is left as
// it was and the error is thrown.
void storePlan(dao::Database& db, dao::Recordset& rs, const std::vector<StoredApex>& apexes);

// Gives Othr the index "Chn" (on Chn) and the field Widt (Single) when it lacks them, each time
// closing the cursor first and opening it again on the table afterwards. A table already
// upgraded is left alone. Throws the database's errors (kObjectNotFound without the table).
void upgradeOthr(dao::Database& db, dao::Recordset& othr);

}  // namespace plan
