DELETE FROM ApprovalFlowInstances WHERE cBillType = '47'
GO
UPDATE KX_ExpenVouch SET strVerifier = 'demo' WHERE AutoID = 4
GO
UPDATE KX_ExpenVouch SET blnAudi = 1 WHERE AutoID = 1
GO
INSERT INTO KX_BalanceInfo (ExpenGUID, intIOType, dblMoney, strBalanceID, strPayID) VALUES ('{7C2E9B40-1D3F-4E6A-8B02-000000000002}', 1, 1077, '3', 'demo')
