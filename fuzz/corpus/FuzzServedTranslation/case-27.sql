UPDATE KX_ExpenVouch SET strPersonID = N'李晓燕', dblMoney = 300, dblOldMoney = 300, strVerifier = 'demo' WHERE AutoID = 3
GO
INSERT INTO KX_ExpenVouch (GUID, AutoID, strTypeCode, strVouchID, dtLoanDate, strDepartID, strLoanID, strItemClassID, strItemID, strBill, fltRate, dblMoney, dblOldMoney, strUsed, strPersonID, blnAudi, intBudPass, strAuditorID, strVerifier) VALUES ('{7C2E9B40-1D3F-4E6A-8B02-000000000009}', 9, '201', 'BX2026010009', '2026-01-20 00:00:00', '0301', '0005', '01', 'P2601', N'人民币', 1, 300, 300, N'客户拜访交通费', N'李晓燕', 1, 1, N'周建国', 'demo')
GO
INSERT INTO KX_BalanceInfo (GUID, ExpenGUID, intIOType, strBalanceID, dblMoney, strBillID, strPayBankID, strPayment, strRecBank, strRecAcc, strPayID, blnNetOK) VALUES ('{0E1F2A3B-0000-4000-8000-0000000000A1}', '{7C2E9B40-1D3F-4E6A-8B02-000000000003}', 2, '3', 300, 'ZZ0112001', '01', N'差旅费', N'招商银行苏州分行', '6225880212345678', N'李晓燕', 1)
GO
INSERT INTO NetBankBills (cPayRowGUID, iSource, cBill, iAmount_f, iState) VALUES ('{0E1F2A3B-0000-4000-8000-0000000000A1}', 4, '<xml/>', 300, 1)
