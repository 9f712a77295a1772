DELETE FROM KX_LoanVouch_Sub
GO
DELETE FROM KX_LoanVouch
GO
INSERT INTO KX_LoanVouch (GUID, strTypeCode, strVouchID, dtLoanDate, strDepartID, strLoanID, strBill, fltRate, dblMoney, dblReturn, dblOldMoney, strPersonID, blnAudi) VALUES ('{AAAAAAAA-0000-0000-0000-000000000001}', '301', 'A1', '2026-03-20', '0301', '0005', '人民币', 1, 1000, 250, 1000, '周建国', 1)
GO
INSERT INTO KX_LoanVouch (GUID, strTypeCode, strVouchID, dtLoanDate, strDepartID, strLoanID, strBill, fltRate, dblMoney, dblReturn, dblOldMoney, strPersonID, blnAudi) VALUES ('{AAAAAAAA-0000-0000-0000-000000000002}', '302', 'A2', '2026-01-15', '0301', '0006', '人民币', 1, 250, NULL, 250, '周建国', 1)
