SELECT (SELECT Count(*) FROM tempdb..sysobjects WHERE name LIKE 'vqtmp%') AS drafts, (SELECT Count(*) FROM tempdb..ScratchTableBirth) AS recorded
GO
INSERT INTO vqsystem..UA_HoldAuth (cAcc_ID, iYear, cUser_ID, iIsUser, cAuth_ID) VALUES ('001', 2026, 'KXCLERK', 0, 'KX0206')
GO
INSERT INTO KX_LoanVouch (GUID, strTypeCode, strVouchID, dtLoanDate, strDepartID, strLoanID, strBill, fltRate, dblMoney, dblOldMoney, strUsed, strPersonID, blnAudi, strAuditorID, blnBegin, blnAllBill) VALUES ('{3A6F0C21-5B1E-4C8A-9D01-0000000003B1}', '301', 'JK2026019301', '2026-01-20', '04', '0009', '人民币', 1, 1000, 1000, '样机采购借款', '周建国', 1, '周建国', 0, 0)
GO
INSERT INTO KX_LoanVouch_Sub (GUID, MGuid, strBalanceID, dblMoney, dblPreMoney, strBillID, strPayBankID) VALUES ('{0E1F2A3B-0000-4000-8000-0000000003C1}', '{3A6F0C21-5B1E-4C8A-9D01-0000000003B1}', '2', NULL, 7777.77, 'ZP0777', '01'), ('{0E1F2A3B-0000-4000-8000-0000000003C2}', '{3A6F0C21-5B1E-4C8A-9D01-0000000003B1}', '1', 1000, NULL, NULL, NULL)
