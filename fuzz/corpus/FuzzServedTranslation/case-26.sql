DELETE FROM vqsystem..UA_Task WHERE cAuth_ID='KX020501' AND cAcc_ID='001' AND iYear=2026 AND cUser_ID='demo'
GO
SELECT GUID, dblReturn, blnSettle FROM KX_LoanVouch_Sub WHERE MGuid = '{3A6F0C21-5B1E-4C8A-9D01-000000000001}' ORDER BY GUID
GO
SELECT AutoID, dblReturn, blnSettle FROM KX_LoanVouch WHERE AutoID = 1
GO
SELECT Expenguid, LoanSubguid, dblJE, blnUsed FROM KX_ExpenLoanInfo ORDER BY Expenguid
