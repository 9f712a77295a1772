Insert Into BudgetLedger (cSysID, cVoucherGUID, cVoucherNo, cItemCode, cPortValue1, cPortValue2, cPortValue3, mAmount) Values ('KX', '{3A6F0C21-5B1E-4C8A-9D01-000000000002}', 'JK2026010002', 'B01', '04', '', '', 5742.32)
GO
Update KX_LoanVouch Set intBudPass = 1 Where GUID = N'{3A6F0C21-5B1E-4C8A-9D01-000000000002}' and Cast(ts As money) = 1002
GO
Update KX_LoanVouch Set strAuditorID = N'周建国',intOverBud=-1 Where GUID = N'{3A6F0C21-5B1E-4C8A-9D01-000000000002}'
GO
Update KX_LoanVouch_Sub Set guid=guid Where MGUID = N'{3A6F0C21-5B1E-4C8A-9D01-000000000002}'
