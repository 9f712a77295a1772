UPDATE KX_LoanVouch SET dblReturn = 100 WHERE AutoID = 3
GO
UPDATE KX_ExpenVouch SET strUsed = strUsed WHERE AutoID = 1
GO
INSERT INTO KX_LoanVouch (GUID, AutoID, strTypeCode, strVouchID, blnAudi, intBudPass, intOverBud) VALUES ('{3A6F0C21-5B1E-4C8A-9D01-000000000010}', 10, '301', 'JK2026010010', 0, 1, -1)
GO
INSERT INTO KX_LoanVouch (GUID, AutoID, strTypeCode, strVouchID, blnAudi, intBudPass, intOverBud) VALUES ('{3A6F0C21-5B1E-4C8A-9D01-000000000011}', 11, '301', 'JK2026010011', 0, 0, 1)
