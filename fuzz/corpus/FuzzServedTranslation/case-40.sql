SELECT (SELECT Count(*) FROM KX_ExpenVouch_Sub WHERE MGuid = '{7C2E9B40-1D3F-4E6A-8B02-000000000004}') AS lines, (SELECT Count(*) FROM KX_BalanceInfo WHERE ExpenGUID = '{7C2E9B40-1D3F-4E6A-8B02-000000000004}') AS balances, (SELECT Count(*) FROM ApprovalFlowInstances WHERE cBillGUID = '{7C2E9B40-1D3F-4E6A-8B02-000000000004}') AS flows
GO
INSERT INTO RowRightGrant (cHolder_ID, iIsUser, cBusObject, cKey, cObjectID) VALUES ('KXCLERK', 0, 'fitem', '01', 'p2604')
GO
UPDATE KX_LoanVouch SET strDepartID = '02', strLoanID = '0003', strItemClassID = '01', strItemID = 'p2601' WHERE AutoID = 2
GO
UPDATE KX_ExpenVouch SET strDepartID = '02', strLoanID = '0003', strItemClassID = '01', strItemID = 'P2604' WHERE AutoID = 4
