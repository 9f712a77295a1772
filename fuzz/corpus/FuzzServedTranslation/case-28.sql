SELECT Count(*) AS n FROM vqsystem..UA_HoldAuth WHERE cAcc_ID='001' AND iYear=2026 AND cAuth_ID IN ('KX0102','ADMIN') AND ((cUser_ID='demo' AND iIsUser=1) OR (iIsUser=0 AND EXISTS (SELECT * FROM vqsystem..UA_Role r WHERE r.cUser_id='demo' AND r.cgroup_id=UA_HoldAuth.cUser_ID)))
GO
INSERT INTO vqsystem..UA_Task (cAuth_ID,cAcc_ID,iYear,cUser_ID,dTakenAt) VALUES ('KX0102','001',2026,'demo','2026-12-14 00:00:00')
GO
Select Top 1 strCode From KX_OperationType Where left(strCode,1) = N'3' Order By Cast(strCode As int) Desc
GO
Insert Into KX_OperationType (intType,strCode,strName,strShowModel,strPrintModel,strLink) Values (3,N'303',N'无链接',N'',N'',Null)
