SELECT Count(*) AS n FROM vqsystem..UA_HoldAuth WHERE cAcc_ID='001' AND iYear=2026 AND cAuth_ID IN ('KX0206','ADMIN') AND ((cUser_ID='demo' AND iIsUser=1) OR (iIsUser=0 AND EXISTS (SELECT * FROM vqsystem..UA_Role r WHERE r.cUser_id='demo' AND r.cgroup_id=UA_HoldAuth.cUser_ID)))
GO
INSERT INTO vqsystem..UA_Task (cAuth_ID,cAcc_ID,iYear,cUser_ID,dTakenAt) VALUES ('KX0206','001',2026,'demo','2026-12-14 00:00:00')
GO
Select NEWID() AS GUID
GO
select guid from KX_LoanVouch_sub where isnull(strpayid,N'')<>N'' and isnull(blnnetok,0)<>1 and mguid=N'{3A6F0C21-5B1E-4C8A-9D01-000000000001}' and mguid In (Select GUID From KX_LoanVouch)
