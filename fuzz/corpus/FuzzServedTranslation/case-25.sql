Select AutoID From KX_ExpenVouch Where GUID = N'{7C2E9B40-1D3F-4E6A-8B02-000000000003}' And  strDepartID IN (N'02',N'0301') And  strLoanID IN (N'0003',N'0004',N'0005') And  Isnull(strItemID ,N'') IN (Select N'' Union Select N'P2601' Union Select N'P2602' Union Select N'P2603') And  strPersonID IN (N'李晓燕')  And Exists (Select strCode From KX_OperationType Where strCode = KX_ExpenVouch.strTypeCode And ( (strShowModel in (N'31',N'32')) ))
GO
Delete KX_BalanceInfo Where GUID = N'{0E1F2A3B-0000-4000-8000-0000000000A3}' And Cast(ts As money) = 1004 And ExpenGUID = N'{7C2E9B40-1D3F-4E6A-8B02-00000000000A}'
GO
DELETE FROM vqsystem..UA_Task WHERE cAuth_ID='KX020301' AND cAcc_ID='001' AND iYear=2026 AND cUser_ID='clerk'
GO
SELECT GUID, ExpenGUID, dblMoney, strPayID FROM KX_BalanceInfo ORDER BY GUID
