Select Count(*) From ApprovalFlowSteps Where cBillType = '47'
GO
Select iState From ApprovalFlowInstances Where cBillType = '47' And cBillGUID = '{7C2E9B40-1D3F-4E6A-8B02-000000000004}'
GO
Delete From ApprovalFlowInstances Where cBillType = '47' And cBillGUID = '{7C2E9B40-1D3F-4E6A-8B02-000000000004}'
GO
Insert Into ApprovalFlowInstances (cBillType, cBillGUID, cBillCode, cDocument, cSubmitter, iState) Values ('47', '{7C2E9B40-1D3F-4E6A-8B02-000000000004}', 'BX2026010002', '<?xml version=''1.0'' encoding=''utf-8''?><EAdata><eccontrain 金额=''450'' 数量=''0''/><eapcontrain 数量=''0'' 金额=''450''/><eaovalue><item eaoid=''47''   eaot=''支出报销单_部门'' eaov=''04''/><item eaoid=''47''  eaot=''支出报销单_业务类型'' eaov=''202''/></eaovalue><cauth_id id=''KX0204''/><cVoucherCode code=''BX2026010002''/></EAdata>', '周建国', 0)
