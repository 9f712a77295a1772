-- Indexes that keep the requests on an account of a million vouchers about as cheap as on a small
-- one. Each is made only where it is missing, so that this file also brings an account made
-- before it up to date; an index whose columns changed comes under a new name, and the old one is
-- dropped where it is still there.

-- A claim by its number alone. (The claim number check, "strVouchID = ... And substr(strTypeCode,
-- 1, 1) COLLATE NOCASE = ...", reads through the unique index over the kind's NOCASE form and the
-- number.)
CREATE INDEX IF NOT EXISTS IX_KX_ExpenVouch_strVouchID ON KX_ExpenVouch (strVouchID);

-- The approval lists count, cut and walk the vouchers awaiting approval by AutoID and test the
-- flow's GUIDs: these partial indexes hold only those vouchers, and all the lists read of them.
-- Their conditions are written as the translated lists write them, so that SQLite can use them;
-- they lead with blnAudi as the indexes of all submitted vouchers do, so that SQLite prefers
-- them without statistics.
CREATE INDEX IF NOT EXISTS IX_KX_LoanVouch_awaiting ON KX_LoanVouch (blnAudi, AutoID, strAuditorID, GUID)
  WHERE blnAudi = 1 AND (CASE ifnull(strAuditorID, '') WHEN '' THEN 0 ELSE 1 END) = 0;
CREATE INDEX IF NOT EXISTS IX_KX_ExpenVouch_awaiting ON KX_ExpenVouch (blnAudi, AutoID, strAuditorID, GUID)
  WHERE blnAudi = 1 AND (CASE ifnull(strAuditorID, '') WHEN '' THEN 0 ELSE 1 END) = 0;
-- A user whose data rights narrow the vouchers counts those awaiting approval within them: these
-- partial indexes hold the same vouchers keyed, after blnAudi, by the columns the rights test
-- (maker, department, borrower or claimant, and the item as the rights compare it: ignoring case,
-- as the column does), so that SQLite looks up the granted values instead of testing every voucher,
-- and they hold all the count reads, so that a user whose rights leave the leading ones open still
-- tests his from the index alone. They replace those whose item compared by its bytes.
CREATE INDEX IF NOT EXISTS IX_KX_LoanVouch_awaiting_granted ON KX_LoanVouch (blnAudi, strPersonID, strDepartID, strLoanID, ifnull(strItemID, '') COLLATE NOCASE, GUID, strItemID, strAuditorID)
  WHERE blnAudi = 1 AND (CASE ifnull(strAuditorID, '') WHEN '' THEN 0 ELSE 1 END) = 0;
DROP INDEX IF EXISTS IX_KX_LoanVouch_awaiting_rights;
CREATE INDEX IF NOT EXISTS IX_KX_ExpenVouch_awaiting_granted ON KX_ExpenVouch (blnAudi, strPersonID, strDepartID, strLoanID, ifnull(strItemID, '') COLLATE NOCASE, GUID, strItemID, strAuditorID)
  WHERE blnAudi = 1 AND (CASE ifnull(strAuditorID, '') WHEN '' THEN 0 ELSE 1 END) = 0;
DROP INDEX IF EXISTS IX_KX_ExpenVouch_awaiting_rights;
-- They leave out the vouchers their flow sent back, found by kind and state.
CREATE INDEX IF NOT EXISTS IX_ApprovalFlowInstances_state ON ApprovalFlowInstances (cBillType, iState, cBillGUID);
-- And those waiting at a step of which the user is no approver, found by kind and by the steps
-- their flow has done, between the user's steps (the flows still being approved alone).
CREATE INDEX IF NOT EXISTS IX_ApprovalFlowInstances_waiting ON ApprovalFlowInstances (cBillType, iDoneSteps, iState, cBillGUID)
  WHERE iState <> 2 AND iState <> 3;

-- A conversion and a voiding find the vouchers of a ledger voucher by its batch id.
CREATE INDEX IF NOT EXISTS IX_KX_LoanVouch_PZGUID ON KX_LoanVouch (PZGUID);
CREATE INDEX IF NOT EXISTS IX_KX_ExpenVouch_PZGUID ON KX_ExpenVouch (PZGUID);
-- The ledger list of a user whose data rights narrow it passes once over the module's ledger lines,
-- each ledger voucher's together, by their sources and batches, to find the ledger vouchers
-- outside his rights; a ledger voucher's read and voiding test the module's lines of that voucher.
-- This index holds them in that order, and all those read of them.
CREATE INDEX IF NOT EXISTS IX_GL_accvouch_module_lines ON GL_accvouch (coutsysname, iperiod, csign, ino_id, coutid, coutno_id);

-- The in-entry lists and the card navigation walk, by AutoID, the vouchers that no approver has
-- taken yet (in entry, or submitted and waiting): these partial indexes hold only those, so the
-- walk does not pass over the approved vouchers, which are nearly all of them, and all the walk
-- reads of them, the columns the data rights and the template rights test included. Their
-- conditions are written as the translated navigation queries write them, so that SQLite can use
-- them. They replace the indexes of the walk alone that accounts were made with before.
CREATE INDEX IF NOT EXISTS IX_KX_LoanVouch_entry_rights ON KX_LoanVouch (blnAudi, AutoID, strDepartID, strLoanID, strItemID, strPersonID, strTypeCode, blnBegin, strAuditorID)
  WHERE blnBegin = 0 AND ifnull(strAuditorID, '') = '';
DROP INDEX IF EXISTS IX_KX_LoanVouch_entry;
CREATE INDEX IF NOT EXISTS IX_KX_ExpenVouch_entry_rights ON KX_ExpenVouch (blnAudi, AutoID, strDepartID, strLoanID, strItemID, strPersonID, strTypeCode, strAuditorID)
  WHERE ifnull(strAuditorID, '') = '';
DROP INDEX IF EXISTS IX_KX_ExpenVouch_entry;
